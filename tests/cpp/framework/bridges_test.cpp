// The web-page module, the portal page bridge and the mini-game bridge.
#include <optional>

#include "host/json_string.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TestState;

// The default setup makes the platform "Web"; a test that passes its own setup has to name the
// platform itself. The log is cleared after the start, so the tests see only lines they caused.
struct Bridge : TestState {
  explicit Bridge(Setup setup = {.info = {.platform = "Web"}}) : TestState(std::move(setup)) {
    start_up();
    logs.clear();
  }
  // The values a JSON text the bridge sent stands for, as a Lua list.
  std::string values_of(const std::string& json) {
    // The long brackets hand the JSON to Lua unchanged, so its quotes and backslashes need no
    // further escaping; the text must not contain "]==]". `tostring` lets booleans be joined too:
    // the list 5, "x", true becomes "5,x,true".
    return eval("(function(list) local t = {} for i, v in ipairs(list) do t[i] = tostring(v) end "
                "return table.concat(t, ',') end)(base.json.decode([==[" + json + "]==]))");
  }
};

TEST(Web, PortalSdkTypeAndToken) {
  struct Case {
    // `nullopt` leaves the argument out altogether, so the name has to be worked out from the page
    // address.
    std::optional<std::string> sdk_arg;
    std::string address;
    // These are the Lua results as text, so "nil" stands for a missing value.
    std::string sdk, is_sdk, type, token;
  };
  // The addresses cover how the name is found: in the host, or in the query when the host has no
  // known one, while the `qqopenapp` path outranks the host. The token is all that follows the
  // "?", fragment included, so "x?t=1#f" gives "t=1#f", and a "?" with nothing after it gives nil.
  // A name such as "other" can be returned without counting as an sdk.
  const std::vector<Case> cases = {
      {"", "https://zorrim.example/", "", "false", "nil", "nil"},
      {"plindor", "", "plindor", "true", "3", "nil"},
      {std::nullopt, "https://zorrim.example.com/x?t=1#f", "zorrim", "true", "2", "t=1#f"},
      {std::nullopt, "https://www.example.com/x", "nil", "false", "nil", "nil"},
      {std::nullopt, "https://www.example.com/?back=https://plindor.example", "plindor", "true",
       "3", "back=https://plindor.example"},
      {std::nullopt, "https://plindor.example/qqopenapp?", "qqzone", "true", "8", "nil"},
      {std::nullopt, "file://nodots", "nil", "false", "nil", "nil"},
      {std::nullopt, "https://other.example", "other", "false", "nil", "nil"},
  };
  for (const Case& c : cases) {
    testing_support::Setup setup{.info = {.platform = "Web"}};
    if (c.sdk_arg) setup.args.emplace_back("sdk", *c.sdk_arg);
    Bridge b(setup);
    // Set before the module is loaded, so the address is there whenever the module asks for it.
    b.stand_ins.page.answer("window.location.href", c.address);
    b.run("web = require 'Res/script/common/base/web'");
    EXPECT_EQ(b.eval("web.get_sdk()"), c.sdk) << c.address;
    EXPECT_EQ(b.eval("web.is_sdk()"), c.is_sdk) << c.address;
    EXPECT_EQ(b.eval("web.get_sdk_type(web.get_sdk())"), c.type) << c.address;
    EXPECT_EQ(b.eval("web.get_token()"), c.token) << c.address;
    EXPECT_EQ(b.eval("web.get_url()"), c.address);
  }
}

TEST(Web, TheLoggedAddressLeavesOutTheToken) {
  Bridge b;
  b.stand_ins.page.answer("window.location.href", "https://zorrim.example/play?token=SECRET#x");
  b.run("web = require 'Res/script/common/base/web'; web.get_sdk(); web.is_sdk()");
  const auto lines = b.lines(host::Level::info);
  // `get_sdk` and `is_sdk` each log the address once, cut off before the "?".
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "page address: https://zorrim.example/play"), 2);
  // Goes through the lines of every level, not just the info lines counted above.
  for (const auto& line : b.logs.lines()) EXPECT_EQ(line.text.find("SECRET"), std::string::npos);
}

// These literals become part of page scripts, so a quote, backslash or line break in the text must
// not end the string early; the last text stays one string although it contains quotes and
// brackets. U+2028 is escaped because older JavaScript treats it as a line end. The text with a
// nul is built with its length, 5, since it would otherwise stop at the nul.
TEST(Web, QuotedTextsAreJsonStringLiterals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"line\nbreak\r\t", R"("line\nbreak\r\t")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"敏感", R"("敏感")"},
      {"\xe2\x80\xa8", R"("\u2028")"},
      {"\");alert(1);(\"", R"("\");alert(1);(\"")"},
  };
  for (const auto& [text, literal] : cases) EXPECT_EQ(host::json_string(text), literal);
}

TEST(Portal, RequestsShareOneCounterAndRunPageScripts) {
  Bridge b;
  b.run(R"(portal = require 'Res/script/common/base/Zorrim'
    got = {}
    portal.check_word('bad "word"\nhere', function(result) got[#got + 1] = 'word ' .. tostring(result) end)
    portal.can_play_ad(function(result, remain) got[#got + 1] = 'can ' .. tostring(result) .. ' ' .. remain end)
    portal.play_ad(function(status) got[#got + 1] = 'play ' .. status end)
    portal.logout())");
  // The requests take 1, 2 and 3 from the one counter, while `logout` takes no number. The line
  // break in the word is a real one in Lua and comes back as `\n` in the script.
  EXPECT_EQ(b.stand_ins.page.runs(),
            (std::vector<std::string>{R"(window.checkWord(1, "bad \"word\"\nhere"))",
                                      "window.canPlayAd(2)", "window.playAd(3)",
                                      "window.logout();"}));
  // Label and script are joined by a tab. `logout` leaves no line.
  EXPECT_EQ(b.lines(host::Level::info),
            (std::vector<std::string>{"敏感词检测\twindow.checkWord(1, \"bad \\\"word\\\"\\nhere\")",
                                      "能否播放广告\twindow.canPlayAd(2)",
                                      "播放广告\twindow.playAd(3)"}));

  // The answers arrive in the order 3, 2, 1, which shows that a callback is found by its request
  // number and not by its place in a queue.
  b.logs.clear();
  b.run(R"(local on = base.web.on_event
    on.on_play_ad('{"request":3,"status":"done"}')
    on.on_can_play_ad('{"request":2,"result":true,"remain":4}')
    on.on_check_word('{"request":1,"result":false}'))");
  EXPECT_EQ(b.eval("table.concat(got, ';')"), "play done;can true 4;word false");
  EXPECT_EQ(b.lines(host::Level::info),
            (std::vector<std::string>{"播放广告回调状态\tdone", "能否播放广告\ttrue\t剩余播放次数\t4",
                                      "敏感词检测结果\tfalse"}));
}

// An advert request is dropped at its first answer, so a second one is ignored with a warning. A
// word check stays registered and calls back each time, hence 2 calls and no warning of its own.
TEST(Portal, AdvertRequestsAreAnsweredOnceAWordCheckAtEveryAnswer) {
  const struct {
    const char* request;
    const char* answer;  // the page event, answering request 1
    const char* calls;   // of the callback after two answers
    std::vector<std::string> warnings;
  } cases[] = {
      {"portal.play_ad(count)", "on_play_ad('{\"request\":1,\"status\":1}')", "1",
       {"portal answer to request 1 is not pending; ignored"}},
      {"portal.can_play_ad(count)", "on_can_play_ad('{\"request\":1,\"result\":true,\"remain\":1}')",
       "1", {"portal answer to request 1 is not pending; ignored"}},
      {"portal.check_word('w', count)", "on_check_word('{\"request\":1,\"result\":true}')", "2", {}},
  };
  for (const auto& c : cases) {
    // A new bridge for each case starts the counter again, so the request is always number 1, as
    // the answers expect.
    Bridge b;
    b.run(std::string(R"(portal = require 'Res/script/common/base/Zorrim'
      calls = 0
      function count() calls = calls + 1 end
      )") + c.request);
    const std::string answer = std::string("base.web.on_event.") + c.answer;
    b.run(answer + " " + answer);
    // Number 7 was never given out. It gets the same warning as a request that has already been
    // answered, and this line adds it in all three cases.
    b.run(R"(base.web.on_event.on_play_ad('{"request":7,"status":1}'))");
    EXPECT_EQ(b.eval("calls"), c.calls) << c.request;
    // Copied because the case is const and the warning for request 7 has to be added.
    auto warnings = c.warnings;
    warnings.push_back("portal answer to request 7 is not pending; ignored");
    EXPECT_EQ(b.lines(host::Level::warn), warnings) << c.request;
  }
}

TEST(Portal, KeepsAWebRecordThatIsThere) {
  Bridge b;
  // A `base.web` table exists before the module loads. The module must add its events to that
  // table and not put a new one in its place, or `mine` would be lost.
  b.run(R"(base.web = {on_api = {mine = 1}}
    require 'Res/script/common/base/Zorrim')");
  EXPECT_EQ(b.eval("base.web.on_api.mine"), "1");
  EXPECT_EQ(b.eval("type(base.web.on_event.on_check_word)"), "function");
}

TEST(MiniGame, CallsSendJsonArraysAndReturnTheAnswersElements) {
  Bridge b;
  b.stand_ins.mini_game.answer("get_user_info", R"([{"nick":"n"}])");
  b.stand_ins.mini_game.answer("two", R"([1,"b"])");
  // The answer's two elements come back as two separate Lua values, not as one table.
  EXPECT_EQ(b.eval("select('#', base.wx.call('two', 5, 'x', print, true))"), "2");
  EXPECT_EQ(b.eval("base.wx.call('two')"), "1");
  EXPECT_EQ(b.eval("select(2, base.wx.call('two'))"), "b");
  EXPECT_EQ(b.eval("include('base.wx').get_user_info().nick"), "n");
  // A call the host does not answer returns no values at all, which is different from returning
  // nil.
  EXPECT_EQ(b.eval("select('#', base.wx.call('unanswered'))"), "0");
  const auto& calls = b.stand_ins.mini_game.calls();
  // Three calls of 'two', then the user info, then the unanswered one; that puts `get_user_info`
  // at index 3.
  ASSERT_EQ(calls.size(), 5u);
  // Four arguments were passed, but the function `print` has no JSON form and is left out.
  EXPECT_EQ(b.values_of(calls[0].json), "5,x,true");
  EXPECT_EQ(b.values_of(calls[1].json), "");
  EXPECT_EQ(calls[3].name, "get_user_info");

  b.run("base.wx.send_event('ev', 1, 'two')");
  ASSERT_EQ(b.stand_ins.mini_game.events().size(), 1u);
  EXPECT_EQ(b.stand_ins.mini_game.events()[0].name, "ev");
  EXPECT_EQ(b.values_of(b.stand_ins.mini_game.events()[0].json), "1,two");

  // The answer is valid JSON but not an array, so the call raises an error; `select(2, ...)` picks
  // the message out of what `pcall` returns.
  b.stand_ins.mini_game.answer("bad", R"(3)");
  EXPECT_NE(b.eval("select(2, pcall(base.wx.call, 'bad'))").find("JSON array"), std::string::npos);
}

// Arguments arrive as a JSON array and all results go back as one: 2 and 3 give the sum 5 and the
// product 6. Registering a name again replaces the function, unlike event handlers, which add up.
TEST(MiniGame, ApisOfferedToTheHost) {
  Bridge b;
  b.run(R"(base.wx.api('sum', function(a, b) return a + b, a * b end)
    first = base.wx.on_api.sum('[2,3]')
    base.wx.api('sum', function() return 'replaced' end)
    second = base.wx.on_api.sum('[]'))");
  EXPECT_EQ(b.values_of(b.eval("first")), "5,6");
  EXPECT_EQ(b.values_of(b.eval("second")), "replaced");
  EXPECT_EQ(b.eval("base.wx.on_api.nope"), "nil");
  EXPECT_EQ(b.eval("base.wx.on_api.nope"), "nil");
  // Reading an unknown name is enough to warn, and it warns on each read, so two reads give two
  // lines.
  EXPECT_EQ(b.lines(host::Level::warn),
            (std::vector<std::string>{"提供给微信的接口 nope 尚未实现!", "提供给微信的接口 nope 尚未实现!"}));
}

TEST(MiniGame, EventHandlersRunInRegistrationOrder) {
  Bridge b;
  b.run(R"(got = {}
    base.wx.register('ev', function(a, b) got[#got + 1] = 'first ' .. a .. b end)
    base.wx.register('ev', function(a, b) got[#got + 1] = 'second ' .. a .. b end)
    base.wx.on_event.ev('["x","y"]'))");
  EXPECT_EQ(b.eval("table.concat(got, ';')"), "first xy;second xy");
  EXPECT_EQ(b.eval("base.wx.on_event.none"), "nil");
  // An event without handlers is simply nil; it does not warn as a missing api does.
  EXPECT_TRUE(b.lines(host::Level::warn).empty());
}

// A payment is removed when it settles, whichever way, so a later report for the same number
// reaches no callback.
TEST(MiniGame, PaymentsSettleOnceByTheirNumbers) {
  Bridge b;
  b.run(R"(wx = include 'base.wx'
    got = {}
    for i = 1, 2 do
      wx.pay({amount = i * 6, success = function(...) got[#got + 1] = 'ok' .. i .. select('#', ...) end,
              failed = function(e) got[#got + 1] = 'failed' .. i .. ' ' .. e end})
    end)");
  const auto& calls = b.stand_ins.mini_game.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "pay");
  // The payment's number goes first and the amount second: the loop sends 1 with 6, then 2 with
  // 12.
  EXPECT_EQ(b.values_of(calls[0].json), "1,6");
  EXPECT_EQ(b.values_of(calls[1].json), "2,12");
  EXPECT_EQ(b.lines(host::Level::info).back(), "微信小游戏请求支付, 金额 [12], 编号 [2].");

  b.logs.clear();
  b.run(R"(base.wx.on_event.on_pay_success('[2]')
    base.wx.on_event.on_pay_success('[2]')
    base.wx.on_event.on_pay_failed('[1,"cancelled"]')
    base.wx.on_event.on_pay_success('[1]'))");
  // "ok20" is 'ok', payment 2, and 0 arguments passed to the callback. Payment 1 fails first, so
  // the success reported after it is ignored.
  EXPECT_EQ(b.eval("table.concat(got, ';')"), "ok20;failed1 cancelled");
  // The success line is logged before the number is looked up, so all three reports appear here,
  // including the two that are ignored.
  EXPECT_EQ(b.lines(host::Level::info),
            (std::vector<std::string>{"微信小游戏支付成功, 编号 [2].", "微信小游戏支付成功, 编号 [2].",
                                      "微信小游戏支付成功, 编号 [1]."}));
  EXPECT_EQ(b.lines(host::Level::warn),
            (std::vector<std::string>{"mini-game payment [2] is not pending; ignored",
                                      "微信小游戏支付失败, 编号 [1], [cancelled]",
                                      "mini-game payment [1] is not pending; ignored"}));
  // An amount with a fraction raises an error instead of being rounded.
  EXPECT_NE(b.eval("select(2, pcall(wx.pay, {amount = 1.5}))").find("whole number"),
            std::string::npos);
}

// Whatever follows the last slash is replaced by 64, even when nothing follows it; a text without
// a slash is returned unchanged.
TEST(MiniGame, AvatarAddressesEndIn64) {
  Bridge b;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://img.example/head/132", "https://img.example/head/64"},
      {"https://img.example/head/0", "https://img.example/head/64"},
      {"https://img.example/head/", "https://img.example/head/64"},
      {"no-slash", "no-slash"},
  };
  for (const auto& [address, expected] : cases) {
    EXPECT_EQ(b.eval("include('base.wx').avatar('" + address + "')"), expected);
  }
}

// Lua refuses a yield across an ordinary C call, so each path from the host into a script callback
// has to allow for suspension. Every entry runs in its own coroutine, which is resumed until it is
// dead, and `assert` turns an error inside it into a failure of the test.
TEST(MiniGame, HandlersApisAndCallbacksMaySuspend) {
  Bridge b;
  b.run(R"(wx = include 'base.wx'
    steps = {}
    local function pause(tag) steps[#steps + 1] = tag; coroutine.yield(); steps[#steps + 1] = tag .. ' resumed' end
    base.wx.api('slow', function(x) pause('api'); return x * 2 end)
    base.wx.register('ev', function(x) pause('first ' .. x) end)
    base.wx.register('ev', function(x) pause('second ' .. x) end)
    wx.pay({amount = 1, success = function() pause('paid') end})
    wx.pay({amount = 1, failed = function(e) pause('failed ' .. e) end})
    portal = require 'Res/script/common/base/Zorrim'
    portal.play_ad(function(status) pause('ad ' .. status) end)
    runs = {
      coroutine.create(function() answer = base.wx.on_api.slow('[21]') end),
      coroutine.create(function() base.wx.on_event.ev('["e"]') end),
      coroutine.create(function() base.wx.on_event.on_pay_success('[1]') end),
      coroutine.create(function() base.wx.on_event.on_pay_failed('[2,"no"]') end),
      coroutine.create(function() base.web.on_event.on_play_ad('{"request":1,"status":"shown"}') end),
    }
    for _, co in ipairs(runs) do
      while coroutine.status(co) ~= 'dead' do assert(coroutine.resume(co)) end
    end)");
  // The second handler of 'ev' starts only after the first has resumed and finished, so suspending
  // does not change their order. The payments and the portal count separately, which is why both
  // have a number 1.
  EXPECT_EQ(b.eval("table.concat(steps, ';')"),
            "api;api resumed;first e;first e resumed;second e;second e resumed;paid;paid resumed;"
            "failed no;failed no resumed;ad shown;ad shown resumed");
  // The api's result survives the pause: 21 * 2, sent back as a JSON array.
  EXPECT_EQ(b.values_of(b.eval("answer")), "42");
}

TEST(MiniGame, ASecondNameGivesTheSameBridge) {
  Bridge b;
  b.run("base.wx.register('kept', print)");
  // Both names must lead to one table; with two, handlers registered through one would be missing
  // from the other.
  EXPECT_EQ(b.eval("require('Res/script/common/base/wx') == include('base.wx')"), "true");
  EXPECT_EQ(b.eval("type(base.wx.on_event.kept)"), "function");
}

}  // namespace
