// Requests with callbacks and time-outs, the external logins and upload
// tokens, answered by the stand-in lobby platform on the frame loop.
#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "lobby/lobby_test_state.hpp"

namespace {

using testing_support::eval_in;
using testing_support::LobbyTestState;
using Fate = host::HeadlessLobby::Fate;
using Values = host::HeadlessLobby::Values;

// A startup state: its wrapper sends nothing while it loads (a game state's
// fetches the lobby status), so the first request here has the first id.
const testing_support::Setup kQuietAtLoad{.info = {.kind = host::StateKind::application,
                                                   .main_map_name = "common"}};

// `cb` records the text of each call's values; `calls()` joins them by ';'.
constexpr const char* kCallback = R"(
  seen = {}
  function cb(...)
    local parts = {}
    for i = 1, select('#', ...) do
      local v = select(i, ...)
      parts[i] = type(v) == 'table' and 'table' or tostring(v)
    end
    seen[#seen + 1] = table.concat(parts, ' ')
  end
  function calls() return table.concat(seen, ';') end
)";

TEST(LobbyRequests, EachRequestIsSentLoggedAndAnsweredThroughItsCallback) {
  // Both log lines carry the request id. received is what the callback got, which leaves the id
  // out.
  struct Case {
    const char* call;
    const char* host_call;
    const char* request_line;
    const char* reply_line;
    const char* received;
  };
  // The first number in the lines is the request id. For create_team, 1 and 4 are the id and the
  // first argument, and the reply's 1, 0 and 1 are the id, the code and a value, of which the
  // callback gets 0 1. Empty tables are logged as JSON, a bracket pair with a line break between.
  const Case cases[] = {
      {"lobby.can_reconnect(cb)", "can_reconnect", "请求是否可以重连\t1",
       "是否可以重连返回 \t1\t0\tfalse\t", "0 false "},
      {"lobby.reconnect(cb)", "reconnect", "请求重连\t1", "重连返回\t1\t0", "0"},
      {"lobby.cancel_reconnect(cb)", "cancel_reconnect", "请求取消重连\t1", "取消重连返回\t1\t0",
       "0"},
      {"lobby.create_team(4, {mode = 'duo'}, cb)", "create_team", "请求创建房间\t1\t4",
       "创建队伍返回\t1\t0\t1", "0 1"},
      {"lobby.leave_team(cb)", "leave_team", "请求离开房间\t1", "离开队伍返回\t1\t0", "0"},
      {"lobby.start_match({map_name = 'arena'}, cb)", "start_match", "请求匹配\t1\tarena",
       "匹配返回\t1\t0", "0"},
      {"lobby.cancel_match(cb)", "cancel_match", "请求取消匹配\t1", "取消匹配返回\t1\t0", "0"},
      {"lobby.team_invite('u9', {note = 1}, cb)", "team_invite", "请求队伍邀请\t1\tu9",
       "邀请返回\t1\t0\ttrue", "0 true"},
      {"lobby.accept_invite('u8', true, cb)", "accept_invite", "请求接受邀请\t1\tu8\ttrue",
       "接受邀请返回\t1\t0\t[\n]\t[\n]", "0 table table"},
      {"lobby.team_kick_user('u7', cb)", "team_kick_user", "请求踢出队伍用户\t1\tu7",
       "请求队伍踢人返回\t1\t0", "0"},
      {"lobby.join_middle_game({map_name = 'arena'}, cb)", "join_middle_game",
       "请求加入中途局\t1\tarena", "加入中途局返回\t1\t0", "0"},
      {"lobby.user_current_status(cb)", "user_current_status", "请求玩家Lobby状态\t1",
       "玩家当前信息返回\t1", "0 table"},
  };
  for (const auto& c : cases) {
    // A new state for each row starts the ids at 1 again. In a shared one they would count on and
    // the expected lines would no longer match.
    LobbyTestState t(kQuietAtLoad);
    t.run(kCallback);
    t.run(c.call);
    EXPECT_EQ(t.platform().count(c.host_call), 1) << c.call;
    EXPECT_EQ(t.lines(host::Level::info).back(), c.request_line) << c.call;
    EXPECT_EQ(t.eval("calls()"), "") << c.call;  // answered after the call returned
    EXPECT_TRUE(t.frame().empty()) << c.call;
    EXPECT_TRUE(t.logged(c.reply_line)) << c.call << " should log " << c.reply_line;
    EXPECT_EQ(t.eval("calls()"), c.received) << c.call;
  }
}

TEST(LobbyRequests, TeamRecordsOfARepliesAreLoggedAsJson) {
  LobbyTestState t(kQuietAtLoad);
  msgpack::sbuffer room, users;
  msgpack::pack(room, std::map<std::string, int>{{"id", 3}});
  msgpack::pack(users, std::vector<std::string>{"a", "b"});
  t.platform().answer("on_accept_invite_response",
                      {std::int64_t{0}, host::HeadlessLobby::Packed{{room.data(), room.size()}},
                       host::HeadlessLobby::Packed{{users.data(), users.size()}}});
  t.run(kCallback);
  // The packed values arrive as Lua tables. room.id is 3 and users[2] is b, because Lua counts
  // from 1, which gives 3b.
  t.run("lobby.accept_invite('u8', false, function(code, room, users) got = room.id .. users[2] end)");
  t.frame();
  EXPECT_EQ(t.eval("got"), "3b");
  // The expected line is built with the state's own JSON encoder, so the test does not depend on
  // how that lays out its text. The doubled backslashes leave the tab escapes for Lua to read.
  const std::string line = t.eval(
      "'接受邀请返回\\t1\\t0\\t' .. base.json.encode({id = 3}) .. '\\t' .. "
      "base.json.encode({'a', 'b'})");
  EXPECT_TRUE(t.logged(line)) << line;
  // A join-team reply has no request of the wrapper's: it is only logged.
  t.run("lobby_events.on_join_team_response(99, 0, {}, {})");
  // No request has id 99. The reply must still be logged, and the missing callback must not raise.
  EXPECT_TRUE(t.logged("加入房间返回\t99\t0\t[\n]\t[\n]"));
}

TEST(LobbyRequests, TheFirstReplyTakesTheCallbackARepeatIsOnlyLogged) {
  LobbyTestState t(kQuietAtLoad);
  t.run(kCallback);
  // Two copies deliver the same reply twice, and no copies drop it.
  t.platform().next_reply("on_reconnect_response", Fate{.copies = 2});
  t.platform().next_reply("on_cancel_reconnect_response", Fate{.copies = 0});
  t.run("lobby.reconnect(cb); lobby.cancel_reconnect(cb)");
  EXPECT_TRUE(t.frame().empty());
  // The single 0 comes from the first reply to reconnect, which took the callback out, so the
  // repeat finds none. The dropped reply adds nothing.
  EXPECT_EQ(t.eval("calls()"), "0");
  const auto lines = t.lines(host::Level::info);
  // Logging does not depend on a waiting callback, so both copies leave their line.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "重连返回\t1\t0"), 2);
  // A dropped reply leaves its plain request waiting for good.
  t.frames_for(5000);
  EXPECT_EQ(t.eval("calls()"), "0");
}

TEST(LobbyRequests, TimeOutVariantsAnswerOnceWithTheReplyOrMinusOne) {
  struct Case {
    const char* call;
    Values answer;
    Fate fate;
    const char* received;
    bool timed_out;
  };
  // The limit is 1000 ms in each row, and the reply comes after 300 ms, after 1500 ms, without
  // delay or not at all. In time, the callback gets the reply's values; otherwise it gets -1
  // alone.
  const Case cases[] = {
      {"lobby.can_reconnect_timeout(1000, cb)", {std::int64_t{0}, true, std::string("arena")},
       {.delay_ms = 300}, "0 true arena", false},
      {"lobby.can_reconnect_timeout(1000, cb)", {std::int64_t{0}, true, std::string("arena")},
       {.delay_ms = 1500}, "-1", true},
      {"lobby.reconnect_timeout(1000, cb)", {std::int64_t{6}}, {.delay_ms = 0}, "6", false},
      {"lobby.reconnect_timeout(1000, cb)", {std::int64_t{6}}, {.copies = 0}, "-1", true},
  };
  for (const auto& c : cases) {
    LobbyTestState t(kQuietAtLoad);
    t.run(kCallback);
    // The response to script follows from the call's prefix, since both the can_reconnect and the
    // reconnect variants are in the table.
    const std::string reply = std::string(c.call).starts_with("lobby.can")
                                  ? "on_can_reconnect_response"
                                  : "on_reconnect_response";
    // answer sets the values of the reply, next_reply its delay or number of copies. Both are set
    // before the call that they are meant for.
    t.platform().answer(reply, c.answer);
    t.platform().next_reply(reply, c.fate);
    t.run(c.call);
    EXPECT_NE(t.lines(host::Level::info).back().find("\t1\t超时时间\t1000"), std::string::npos)
        << c.call;
    // 980 ms stops just short of the limit: rows that will time out must still be silent, the
    // others already answered.
    t.frames_for(980);
    EXPECT_EQ(t.eval("calls()"), c.timed_out ? "" : c.received) << c.call;
    // These further 2000 ms pass both the limit and the reply due at 1500 ms. That reply finds its
    // callback already used by the time-out, and the timer of an answered request must not call it
    // a second time.
    EXPECT_TRUE(t.frames_for(2000).empty()) << c.call;
    EXPECT_EQ(t.eval("calls()"), c.received) << c.call;  // once, never twice
    const std::string timeout_line = reply == "on_can_reconnect_response"
                                         ? "[超时] 请求是否可以重连"
                                         : "[超时] 请求重连";
    // The time-out line belongs to the rows that ran out of time. An answered request must not
    // report one later.
    EXPECT_EQ(t.logged(timeout_line), c.timed_out) << c.call;
  }
}

TEST(LobbyRequests, QuickStartCompletesTheCallersRecordAndTheHostReceivesIt) {
  LobbyTestState t(kQuietAtLoad);
  t.run(kCallback);
  // quick_start_game completes the caller's own table: the missing mode_args becomes an empty
  // table and is_quick_start is set. join_middle_game leaves its record as it was, so kept has its
  // mode_args and no such mark.
  t.run(R"(
    record = {map_name = 'lobby'}
    lobby.quick_start_game(record, cb)
    kept = {map_name = 'arena', mode_args = {lobby_to_start_game_name = 'app'}}
    lobby.join_middle_game(kept, cb)
  )");
  EXPECT_EQ(t.eval("next(record.mode_args) == nil and record.is_quick_start"), "true");
  EXPECT_EQ(t.eval("kept.mode_args.lobby_to_start_game_name .. tostring(kept.is_quick_start)"),
            "appnil");
  const auto& call = t.platform().calls()[0];
  // A quick start reaches the host as join_middle_game, and its record is the first argument,
  // packed with msgpack.
  ASSERT_EQ(call.name, "join_middle_game");
  const auto handle = msgpack::unpack(call.args[0].data(), call.args[0].size());
  // The objects in this map point into memory that handle owns, so handle has to live as long as
  // sent is read.
  std::map<std::string, msgpack::object> sent;
  handle.get().convert(sent);
  EXPECT_EQ(sent.at("map_name").as<std::string>(), "lobby");
  EXPECT_TRUE(sent.at("is_quick_start").as<bool>());
  // An empty Lua table could be packed as an array or as a map. The host must receive mode_args as
  // a map even when it holds nothing.
  EXPECT_EQ(sent.at("mode_args").type, msgpack::type::MAP);
  t.run("lobby.register_event('开始游戏', function(code) started = code end)");
  t.frame();
  // Both requests were answered with 0. The handler for the start was registered after the calls
  // and still hears the event, because nothing is delivered before the frame.
  EXPECT_EQ(t.eval("calls() .. ' started ' .. started"), "0;0 started 0");
}

TEST(LobbyRequests, RequestsCheckTheirArgumentsBeforeAnythingIsSent) {
  LobbyTestState t;
  // Every call has one wrong argument: a callback left out, text in place of a number, a callback
  // or a record, or a function inside mode_args, which can't be packed.
  for (const char* call : {"lobby.can_reconnect()", "lobby.reconnect_timeout('x', print)",
                           "lobby.create_team(2, {}, 'cb')", "lobby.start_match('arena', print)",
                           "lobby.join_middle_game({map_name = 'm', mode_args = {print}}, print)",
                           "lobby.has_old_session(100)"}) {
    EXPECT_EQ(t.eval(std::string("pcall(function() ") + call + " end)"), "false") << call;
  }
  // Counts can't be negative, so a sum of 0 means that none of these requests reached the host
  // before its arguments were refused.
  EXPECT_EQ(t.platform().count("can_reconnect") + t.platform().count("reconnect") +
                t.platform().count("create_team") + t.platform().count("start_match"),
            0);
}

TEST(LobbyRequests, StartGameAndTheOldSessionCheck) {
  LobbyTestState t;
  t.run(kCallback);
  t.platform().set_old_game_connection(true);
  t.run("lobby.start_game(); lobby.has_old_session(200, cb)");
  EXPECT_TRUE(t.logged("请求开始游戏"));
  EXPECT_EQ(t.platform().count("start_game"), 1);
  // The old connection is there from the start, yet has_old_session answers only when its 200 ms
  // are over: nothing after 150 ms, true by 250 ms.
  t.frames_for(150);
  EXPECT_EQ(t.eval("calls()"), "");
  t.frames_for(100);
  EXPECT_EQ(t.eval("calls()"), "true");
}

TEST(LobbyRequests, ExternalLoginsFollowTheBuild) {
  {
    // On this platform the build alone makes is_sdk true, and the login goes to the host's
    // mini_game_login.
    LobbyTestState t({.info = {.platform = "Wx"}});
    EXPECT_EQ(t.eval("lobby.is_sdk()"), "true");
    t.run("lobby.request_sdk_login()");
    EXPECT_EQ(t.platform().count("mini_game_login"), 1);
  }
  for (bool store : {false, true}) {
    LobbyTestState t;
    t.platform().set_store_login(store);
    // is_sdk reports whether a store login is offered without starting one: the count below stays
    // at 1, from request_sdk_login. That asks the host in both rounds and returns its refusal as
    // false.
    EXPECT_EQ(t.eval("lobby.is_sdk()"), store ? "true" : "false");
    EXPECT_EQ(t.eval("lobby.request_sdk_login()"), store ? "true" : "false");
    EXPECT_EQ(t.platform().count("store_login"), 1);
  }
  {
    LobbyTestState t({.info = {.platform = "Web"}});
    // In a web build the page's address decides. It is read again on each call, so the same state
    // changes its answer when the address changes.
    t.stand_ins.page.answer("window.location.href", "https://plindor.example/play?uid=1");
    EXPECT_EQ(t.eval("lobby.is_sdk()"), "true");
    t.stand_ins.page.answer("window.location.href", "https://other.example/play?uid=1");
    EXPECT_EQ(t.eval("lobby.is_sdk()"), "false");
  }
}

TEST(LobbyRequests, TheLoginTokenIsInNoLogLineStatisticOrPageScript) {
  const std::string secret = "s3cr3t-token";
  LobbyTestState t({.info = {.platform = "Web"}});
  t.run("LOBBY_MAP = 'hall'");
  t.stand_ins.page.answer("window.location.href",
                          "https://plindor.example/play?auth=" + secret + "#top");
  t.run("lobby.register_event('登录', function(code, ...) result = {code, ...} end)");
  t.run("lobby.request_sdk_login()");
  ASSERT_EQ(t.platform().count("token_login"), 1);
  // The text after the question mark is passed on whole, #top included, and is followed by the
  // login type and the map name from LOBBY_MAP.
  EXPECT_EQ(t.platform().calls().back().args,
            (std::vector<std::string>{"3", "auth=" + secret + "#top&sdk=3&map=hall"}));
  EXPECT_TRUE(t.logged("current sdk :plindor, type : 3"));
  EXPECT_TRUE(t.logged("sdk\tplindor"));
  // The page may be asked to run only the script that prints the name and type of the login.
  ASSERT_EQ(t.stand_ins.page.runs().size(), 1u);
  EXPECT_EQ(t.stand_ins.page.runs()[0], "console.log(\"current sdk :plindor, type : 3\")");

  // A token login of the account record, and its result carrying the token.
  t.run("lobby.token_login(11, '" + secret + "-cached')");
  EXPECT_TRUE(t.frame().empty());
  // result[1] is the code, so entry 6 is the fifth value after it. The handler needs the token,
  // while the logs below must not show it.
  EXPECT_EQ(t.eval("result[6]"), secret + "-cached");
  EXPECT_EQ(t.eval("lobby.logined"), "true");
  // The token given to token_login begins with the same text, so one search covers both logins and
  // every line kept so far.
  for (const auto& line : t.logs.lines()) {
    EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  }
  for (const auto& script : t.stand_ins.page.runs()) EXPECT_EQ(script.find(secret), std::string::npos);
}

TEST(LobbyRequests, LoginsAndConnectionsFailAsScripted) {
  LobbyTestState t;
  t.run(R"(
    got = {}
    for _, event in ipairs({'登录', '连接错误', '断开连接', '断开游戏连接', '游戏连接失败'}) do
      lobby.register_event(event, function(...) got[#got + 1] = event .. ':' .. tostring((...)) end)
    end
  )");
  t.platform().set_login_error(5);
  t.platform().set_entrance_error(2, "refused");
  t.run("lobby.guest_login(); lobby.connect_entrance()");
  t.frame();
  // The game host is made to fail only after the first frame has delivered the login and entrance
  // errors, so the expected text lists the events in the order they were caused.
  t.platform().set_game_host_fails(true);
  t.run("lobby.connect_game_host()");
  t.platform().lose_game_host();
  t.platform().drop_entrance();
  t.frame();
  EXPECT_EQ(t.eval("table.concat(got, ',')"),
            "登录:5,连接错误:2,游戏连接失败:nil,断开游戏连接:nil,断开连接:nil");
  EXPECT_EQ(t.eval("lobby.logined"), "false");
}

// apply_token from a coroutine: its four values joined by spaces.
constexpr const char* kApplyToken = R"(
  token_result = nil
  coroutine.wrap(function()
    local ok, a, b, c = lobby.apply_token(reason)
    token_result = table.concat({tostring(ok), tostring(a), tostring(b), tostring(c)}, ' ')
  end)()
)";

TEST(LobbyRequests, TheStartupStateAsksThePublishTokenServiceItself) {
  struct Case {
    Values answer;
    const char* result;
  };
  // The first word of the service's answer selects the first result: true with the token, host and
  // port, false for a time-out, nil for an error with its code.
  const Case cases[] = {
      {{std::string("ok"), std::string("tk"), std::string("pub.example"), std::int64_t{8080}},
       "true tk pub.example 8080"},
      {{std::string("timeout")}, "false timeout nil nil"},
      {{std::string("error"), std::int64_t{77}}, "nil 77 nil nil"},
  };
  for (const auto& c : cases) {
    LobbyTestState t({.info = {.kind = host::StateKind::application}});
    t.platform().answer("on_upload_token_response", c.answer);
    t.run(kApplyToken);
    // The coroutine is still waiting inside apply_token, since the answer is delivered by the next
    // frame.
    EXPECT_EQ(t.eval("token_result"), "nil");
    t.frame();
    EXPECT_EQ(t.eval("token_result"), c.result);
    // reason is not set in this state, so the host receives the default text in its place.
    EXPECT_EQ(t.platform().calls()[0].args, (std::vector<std::string>{"", "Just Do It!"}));
    EXPECT_FALSE(t.logged("tk\t"));
  }
  LobbyTestState t({.info = {.kind = host::StateKind::editor}});
  // apply_token waits by yielding, which the main thread can't do, so it raises instead.
  EXPECT_EQ(t.eval("select(2, pcall(lobby.apply_token))"), "cannot wrap coroutine by main thread!!!");
}

TEST(LobbyRequests, AGameStateGetsItsTokenThroughTheStartupStateAlone) {
  // The argument makes the startup state willing to ask the service for a game state. The next
  // test covers a startup state without it.
  LobbyTestState t({.info = {.kind = host::StateKind::application},
                    .args = {{"editor_lobby_debug", ""}}});
  auto game = t.lobby_state({.kind = host::StateKind::game});
  auto bystander = t.lobby_state({.kind = host::StateKind::game});
  ASSERT_TRUE(bystander->run_string(R"(
    keys = {}
    lobby.register_event('luaState广播', function(key) keys[#keys + 1] = key end)
  )").ok);
  // The delay holds the real answer back, so that the bystander's message arrives first.
  t.platform().next_reply("on_upload_token_response", Fate{.delay_ms = 100});
  ASSERT_TRUE(game->run_string("reason = 'publish'").ok);
  ASSERT_TRUE(game->run_string(kApplyToken).ok);
  // Another game state answers first, to every state: not taken.
  ASSERT_TRUE(bystander->run_string(R"(
    lobby.send_luastate_broadcast('_response_lobby_请求token',
                                  {request_id = 1, result = {true, 'forged', 'other.example', 1}})
  )").ok);
  // Ten frames leave room for the delayed answer. An error in any of them is reported without
  // ending the test.
  for (int i = 0; i < 10; ++i) {
    for (const auto& e : t.frame()) ADD_FAILURE() << e;
  }
  // The values are those of the service, not of the bystander's message, although that one had the
  // matching request id: the sender decides, not the id.
  EXPECT_EQ(eval_in(game->lua(), "token_result"), "true upload-token publish.example 443");
  EXPECT_TRUE(t.logged("upload token answer refused: not from the startup state"));
  EXPECT_EQ(t.platform().calls().back().args, (std::vector<std::string>{"", "publish"}));
  const auto& messages = t.platform().messages();
  // The three messages are the request, the bystander's broadcast and the real answer. The last is
  // addressed to the asking state alone, so the bystander records two keys, not three.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].key, "_lobby_请求token");
  EXPECT_EQ(messages[2].key, "_response_lobby_请求token");
  EXPECT_EQ(messages[2].to, t.platform().id_of(*game));
  EXPECT_EQ(eval_in(bystander->lua(), "table.concat(keys, ',')"),
            "_lobby_请求token,_response_lobby_请求token");  // its own forgery alone
  EXPECT_FALSE(t.logged("upload-token"));
}

TEST(LobbyRequests, AGameStatesTokenRequestTimesOutAndALateAnswerIsIgnored) {
  struct Case {
    const char* args;
    double service_delay;
  };
  // The request times out for two different reasons: in the first row the startup state refuses it
  // and sends no answer, in the second the service answers after 12000 ms, later than the asking
  // state waits.
  for (const Case& c : {Case{"", 0}, Case{"editor_server_debug", 12000}}) {
    testing_support::Setup setup{.info = {.kind = host::StateKind::application}};
    if (*c.args) setup.args = {{c.args, ""}};
    LobbyTestState t(std::move(setup));
    auto game = t.lobby_state({.kind = host::StateKind::game});
    t.platform().next_reply("on_upload_token_response", Fate{.delay_ms = c.service_delay});
    ASSERT_TRUE(game->run_string(kApplyToken).ok);
    // 9900 ms and then 200 more enclose the 10000 ms limit: still waiting before it, timed out
    // after it.
    t.frames_for(9900);
    EXPECT_EQ(eval_in(game->lua(), "token_result"), "nil") << c.args;
    t.frames_for(200);
    EXPECT_EQ(eval_in(game->lua(), "token_result"), "false timeout nil nil") << c.args;
    // The result is overwritten so that a late answer would show. The 3000 ms bring the total to
    // 13100, past the service's answer at 12000, which must neither change the result nor raise.
    ASSERT_TRUE(game->run_string("token_result = 'unchanged'").ok);
    EXPECT_TRUE(t.frames_for(3000).empty()) << c.args;
    EXPECT_EQ(eval_in(game->lua(), "token_result"), "unchanged") << c.args;
    // Without editor debugging the startup state never asks the service.
    EXPECT_EQ(t.platform().count("request_upload_token"), *c.args ? 1 : 0) << c.args;
    // The test on the first character is true for an empty argument, so the refusal is expected in
    // the first row alone.
    EXPECT_EQ(t.logged("upload token request refused"), !*c.args) << c.args;
  }
}

}  // namespace
