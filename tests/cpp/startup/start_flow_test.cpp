// The launcher's start: the evaluation of the start state, the rejoin
// offer's answers, the start's guards and its quick start, the lobby's
// "开始游戏", and the map-loading screens.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "launch_flow.hpp"
#include "startup/launcher/start_binding.hpp"
#include "startup/start_page/page_parts.hpp"

namespace {

using testing_support::Launch;
using testing_support::LaunchOptions;
using testing_support::TempRoot;
using Values = host::HeadlessLobby::Values;

// A started launcher, logged in (its update waits for good), its flags then
// set by the test.
struct Started : Launch {
  // The first frames let the login come through, which is checked here, since the tests then
  // overwrite the flags it has set. The temporary root belongs to the caller and must outlive the
  // launcher.
  Started(const TempRoot& temp, LaunchOptions options = {}) : Launch(temp, options) {
    frames(50);
    EXPECT_TRUE(flags().is_logind);
  }

  // Sets the three flags a start depends on: logged in, resources updated, login settled. Called
  // without arguments it opens all of them, and a test closes the one it is about.
  void ready(bool logind = true, bool updated = true, bool settled = true) {
    flags().is_logind = logind;
    flags().res_update_ready = updated;
    flags().login_success = settled;
  }

  // What `on_start_game` holds: "none", "start" or "other".
  std::string touch() {
    // Leaves the bound value on the Lua stack; the pop below takes it off again, so the stack is
    // as high after the call as before.
    startup::start_page::push_bind(L(), "on_start_game");
    std::string kind = "none";
    // Compares the bound C function with the start itself, so "other" means that something is
    // bound but a touch would not start the game.
    if (lua_tocfunction(L(), -1) == lua::fn<startup::start::start_game>) kind = "start";
    else if (!lua_isnil(L(), -1)) kind = "other";
    lua_pop(L(), 1);
    return kind;
  }
  // Touches the page as a player would: with nothing bound, nothing happens.
  void touch_it() { run("local f = require('entrance.main_ui').GetBind('on_start_game') if f then f() end"); }
  // "nil" means that no panel was ever made, "false" that one exists but is hidden.
  std::string panel() { return eval("tostring(base.ui.bind.ReconnectPanel and base.ui.bind.ReconnectPanel.show)"); }
  std::string text() { return page("click_anywhere_start_text"); }
  // Counts the requests sent to the lobby, whatever the answers were.
  int starts() { return asked("join_middle_game"); }
};

// When logged in and updated, the rejoin query comes first and the touch is armed only by its
// answer. Editor server debugging skips the query and arms at once, also when lobby debugging is
// on.
TEST(StartFlow, TheEvaluationOfTheStartState) {
  struct Case {
    const char* name;
    bool logind, updated, logout;
    std::vector<std::pair<std::string, std::string>> args;
    const char* text;
    const char* login;    // the page key after the evaluation
    const char* loading;  // set to true before it
    const char* touch;    // right after the evaluation
    bool rejoin_query;
    const char* touch_after;  // once the rejoin answer came
  };
  const Case cases[] = {
      {"logged in, not updated", true, false, false, {}, "已登录~等待加载完毕", "nil", "true", "other", false, "other"},
      {"not logged in", false, true, false, {}, "轻触进入游戏~", "true", "false", "none", false, "none"},
      {"ready: the rejoin query first", true, true, false, {}, "轻触进入游戏~", "true", "false", "none", true, "start"},
      {"after a logout the loading panel stays", true, true, true, {}, "轻触进入游戏~", "true", "true", "none", true,
       "start"},
      {"editor lobby debugging", true, true, false, {{"editor_lobby_debug", ""}}, "正在加载..", "true", "false", "none",
       true, "start"},
      {"editor server debugging arms at once", true, true, false, {{"editor_server_debug", ""}}, "轻触进入游戏~",
       "true", "false", "start", false, "start"},
      {"both editor debuggings", true, true, false, {{"editor_lobby_debug", ""}, {"editor_server_debug", ""}},
       "轻触进入游戏~", "true", "false", "start", false, "start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    Started t(root, {.args = c.args});
    t.ready(c.logind, c.updated);
    t.flags().is_logout = c.logout;
    // Known values before the evaluation tell a key that was written from one left alone: after a
    // logout "loading" is still true because nobody cleared it.
    t.run("local page = require('entrance.main_ui') page.SetBind('loading', true) page.SetBind('login', nil)");
    // Only queries made from here on count, whatever was asked before.
    const int queries = t.asked("can_reconnect");
    startup::evaluate_start_state(t.L());
    EXPECT_EQ(t.text(), c.text);
    EXPECT_EQ(t.page("login"), c.login);
    EXPECT_EQ(t.page("loading"), c.loading);
    EXPECT_EQ(t.touch(), c.touch);
    EXPECT_EQ(t.asked("can_reconnect") - queries, c.rejoin_query ? 1 : 0);
    // Time for the rejoin answer to arrive; in the cases with a query the touch goes from "none"
    // to "start" here.
    t.frames(50);
    EXPECT_EQ(t.touch(), c.touch_after);
    // Arming the touch must not start a game by itself when no game was named.
    EXPECT_EQ(t.starts(), 0);
  }
}

TEST(StartFlow, TheGameThatStartsAtOnceStartsOnce) {
  TempRoot root;
  Started t(root, {.args = {{"game", "Drovask"}}});
  // With the sound on a touch gives one click, so no click further down shows that this start was
  // not a touch.
  t.stand_ins.app.ui_sound = true;
  t.ready();
  // The late answer keeps the start under way during the frames below. If it came at once, the
  // flag could be cleared before the second attempt and nothing would be proved.
  t.lobby().next_reply("on_join_middle_game_response", {.delay_ms = 1000});
  startup::evaluate_start_state(t.L());
  EXPECT_EQ(t.text(), "加载中 ...");
  EXPECT_EQ(t.starts(), 1);
  t.frames(50);  // the rejoin answer arms, which starts again
  EXPECT_EQ(t.starts(), 1);
  EXPECT_EQ(t.text(), "加载中 ...");
  const auto& calls = t.stand_ins.app.calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "play_ui_sound Audio/newUI/click"), 0);
  // This flag is what turns the second start away.
  EXPECT_TRUE(t.flags().start_game);
}

// A rejoin is offered only if the query succeeded with code 0, said yes, named a map other than
// the lobby's, and that map fits the game to start, if there is one. In every other case the touch
// is armed straight away.
TEST(StartFlow, RejoinAnswers) {
  struct Case {
    const char* name;
    Values answer;  // code, result, map; empty: no answer in time
    const char* game;
    // Whether the panel with the two buttons comes up.
    bool offered;
    const char* button;   // "", "重新连接" or "退出游戏"
    std::int64_t rejoin;  // the rejoin's answer
    const char* lobby_map;
    // In the order made. Giving up with App as the lobby map sets the size first and then the
    // orientation.
    std::vector<std::string> app_calls;  // orientation and resolution
    // Read at the end of the case: "none" while an offer is open or a rejoin went through, "start"
    // once the player may begin afresh.
    const char* touch;
  };
  const Case cases[] = {
      {"nothing to rejoin", {std::int64_t{0}, false, std::string("fight")}, "", false, "", 0, "lobby", {}, "start"},
      {"no answer in time", {}, "", false, "", 0, "lobby", {}, "start"},
      {"a refused query", {std::int64_t{3}, true, std::string("fight")}, "", false, "", 0, "lobby", {}, "start"},
      {"the lobby map is never offered", {std::int64_t{0}, true, std::string("app")}, "", false, "", 0, "lobby", {},
       "start"},
      {"another game than the one to start", {std::int64_t{0}, true, std::string("fight")}, "Fenwhist", false, "", 0,
       "lobby", {}, "start"},
      {"a game is offered; nothing before a button", {std::int64_t{0}, true, std::string("fight")}, "", true, "", 0,
       "lobby", {}, "none"},
      {"the game to start is offered", {std::int64_t{0}, true, std::string("Fenwhist")}, "Fenwhist", true, "", 0,
       "lobby", {}, "none"},
      {"rejoined: a portrait map turns the screen",
       {std::int64_t{0}, true, std::string("Pellork_a")},
       "",
       true,
       "重新连接",
       0,
       "lobby",
       {"switch_orientation portrait"},
       "none"},
      {"rejoined: a landscape map",
       {std::int64_t{0}, true, std::string("Drovask")},
       "",
       true,
       "重新连接",
       0,
       "lobby",
       {"switch_orientation landscape"},
       "none"},
      {"a failed rejoin arms the touch", {std::int64_t{0}, true, std::string("fight")}, "", true, "重新连接", 5,
       "lobby", {}, "start"},
      {"given up", {std::int64_t{0}, true, std::string("fight")}, "", true, "退出游戏", 0, "lobby", {}, "start"},
      {"given up under the lobby map App",
       {std::int64_t{0}, true, std::string("fight")},
       "",
       true,
       "退出游戏",
       0,
       "App",
       {"set_screen_size 414 897 window", "switch_orientation portrait"},
       "start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    LaunchOptions o;
    if (*c.game) o.args = {{"game", c.game}};
    Started t(root, o);
    t.lobby().set_lobby_map_name(c.lobby_map);
    // No copies of the reply means that the query is never answered and has to run out of time.
    if (c.answer.empty()) t.lobby().next_reply("on_can_reconnect_response", {.copies = 0});
    else t.lobby().answer("on_can_reconnect_response", c.answer);
    // Prepared for every case, but used only when the rejoin button is pressed.
    t.lobby().answer("on_reconnect_response", {c.rejoin});
    t.ready();
    startup::evaluate_start_state(t.L());
    t.touch_it();  // before the answer: nothing
    EXPECT_EQ(t.starts(), 0);
    // The unanswered query needs a wait longer than its time limit; an answered one is done within
    // a few frames.
    t.frames(c.answer.empty() ? 1100 : 50);
    // Without an offer the panel may be missing or hidden, and both are accepted.
    EXPECT_EQ(t.panel(), c.offered ? "true" : (t.panel() == "nil" ? "nil" : "false"));
    if (c.offered) {
      // One string joins the message and the captions of both buttons, so an exact match checks
      // all three.
      EXPECT_EQ(t.eval("base.ui.bind.ReconnectPanel.text .. base.ui.bind.ReconnectPanel.true_text .. "
                       "base.ui.bind.ReconnectPanel.false_text"),
                "您已与游戏断开连接重新连接退出游戏");
    } else {
      EXPECT_EQ(t.text(), "轻触进入游戏~");
    }
    // Size and orientation calls made before the button belong to the start, not to the answer,
    // and are left out.
    const std::size_t calls_before = t.stand_ins.app.calls().size();
    if (std::string(c.button) == "重新连接") {
      t.run("base.ui.bind.ReconnectPanel.true_on_click()");
      t.frames(50);  // the rejoin's answer, then "开始游戏" on success
      if (c.rejoin == 0) {
        // A successful rejoin is only complete when the lobby reports the game's start. After a
        // failed one no such message is sent, and the touch is armed again.
        t.lobby().notify("on_start_game_notify", {std::int64_t{0}});
        t.frames(20);
      }
      EXPECT_EQ(t.asked("reconnect"), 1);
    } else if (std::string(c.button) == "退出游戏") {
      t.run("base.ui.bind.ReconnectPanel.false_on_click()");
      // Shown at the press itself, before the lobby has answered the cancel request.
      EXPECT_EQ(t.text(), "正在和游戏断开连接~");
      t.frames(50);
      EXPECT_EQ(t.asked("cancel_reconnect"), 1);
    }
    const auto& calls = t.stand_ins.app.calls();
    std::vector<std::string> app_calls;
    for (std::size_t i = calls_before; i < calls.size(); ++i) {
      // Other host calls are of no interest here, so only these two kinds are kept.
      if (calls[i].rfind("switch_orientation", 0) == 0 || calls[i].rfind("set_screen_size", 0) == 0) {
        app_calls.push_back(calls[i]);
      }
    }
    EXPECT_EQ(app_calls, c.app_calls);
    EXPECT_EQ(t.touch(), c.touch);
  }
}

// Each row but the last closes exactly one guard, so a missing request can be blamed on that
// guard. The statistics differ as well: a start before the update is finished is reported, while
// the other refusals are silent.
TEST(StartFlow, TheStartsGuardsAndItsQuickStart) {
  struct Case {
    const char* name;
    bool connected, logind, updated, settled, starting;
    int requests;
    std::vector<std::string> statistics;  // "start-game" texts
  };
  const Case cases[] = {
      {"the entrance down", false, true, true, true, false, 0, {}},
      {"not logged in", true, false, true, true, false, 0, {}},
      {"not updated", true, true, false, true, false, 0, {"not-update-finish"}},
      {"the login not settled", true, true, true, false, false, 0, {}},
      {"a start under way", true, true, true, true, true, 0, {}},
      {"the start", true, true, true, true, false, 1, {"lobby"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    Started t(root);
    t.stand_ins.app.ui_sound = true;
    t.ready(c.logind, c.updated, c.settled);
    t.flags().entrance_connected = c.connected;
    t.flags().start_game = c.starting;
    t.run("require('entrance.main_ui').SetBind('on_start_game', nil)");
    // The start is called directly and not through the page, so the result depends on its own
    // guards and not on what the touch holds.
    lua_pushcfunction(t.L(), lua::fn<startup::start::start_game>);
    lua_call(t.L(), 0, 0);
    EXPECT_EQ(t.starts(), c.requests);
    std::vector<std::string> sent;
    for (const auto& e : t.stand_ins.statistics.of("start-game")) sent.push_back(e.text.value_or(""));
    EXPECT_EQ(sent, c.statistics);
    const auto& calls = t.stand_ins.app.calls();
    // The click is played before the guards decide, so a refused touch is heard too.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play_ui_sound Audio/newUI/click"), 1);
  }
  // The request and its answers: a refusal, then a second touch that goes
  // through.
  TempRoot root;
  Started t(root);
  t.ready();
  // The refusal waits until frames run. Both calls below are made before that, which is why the
  // second finds a start under way.
  t.lobby().answer("on_join_middle_game_response", {std::int64_t{12}});
  lua_pushcfunction(t.L(), lua::fn<startup::start::start_game>);
  lua_call(t.L(), 0, 0);
  lua_pushcfunction(t.L(), lua::fn<startup::start::start_game>);
  lua_call(t.L(), 0, 0);
  EXPECT_EQ(t.starts(), 1) << "two touches while one start is under way";
  const auto& join = t.lobby().calls();
  std::string record;
  // Only one such request was made, so the last match is that one.
  for (const auto& call : join) {
    if (call.name == "join_middle_game") record = call.args.at(0);
  }
  EXPECT_NE(record.find("lobby_to_start_game_name"), std::string::npos) << record;
  // Key and value are parted by the byte 0xA5. The escape ends there because "l" is not a hex
  // digit; a value beginning with a to f would need the literal to be split.
  EXPECT_NE(record.find("map_name\xa5lobby"), std::string::npos) << record;
  EXPECT_TRUE(testing_support::in_order(t.lines(host::Level::info), {"quick start: lobby, game: app"}));
  // The refusal arrives: its code is put into the page's text and the flag is cleared, without
  // which no later touch could start.
  t.frames(20);
  EXPECT_EQ(t.text(), "错误码12，请稍后重试");
  EXPECT_FALSE(t.flags().start_game);
  const auto stats = t.stand_ins.statistics.of("join_middle_game_gstat");
  ASSERT_EQ(stats.size(), 1u);
  t.lobby().answer("on_join_middle_game_response", {std::int64_t{0}});
  lua_pushcfunction(t.L(), lua::fn<startup::start::start_game>);
  lua_call(t.L(), 0, 0);
  // The count runs from the beginning of this launcher: the refused request and the new one.
  EXPECT_EQ(t.starts(), 2);
}

// Every answer ends the start under way. Code 0 moves on to the game, 2 leaves a message on the
// page, and 3 also opens a dialog whose button ends the app.
TEST(StartFlow, TheAnswerStartGame) {
  struct Case {
    std::int64_t code;
    const char* toast;
    const char* message;
    int exits;
  };
  const Case cases[] = {
      {0, "", "hidden", 0},
      {2, "进入游戏失败，错误码2", "hidden", 0},
      {3, "进入游戏失败，错误码3", "服务器繁忙，请稍后再试", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TempRoot root;
    Started t(root);
    // Raised by hand as if a start had been requested, so the check below sees it being cleared.
    t.flags().start_game = true;
    t.run("require('entrance.main_ui').SetBind('error_message', '')");
    t.lobby().notify("on_start_game_notify", {c.code});
    t.frames(10);
    EXPECT_FALSE(t.flags().start_game);
    EXPECT_EQ(t.page("error_message"), c.toast);
    EXPECT_EQ(t.dialog(), c.message);
    if (c.code == 0) {
      EXPECT_EQ(t.page("login"), "false");
      EXPECT_EQ(t.page("shade_show"), "true");
      // The shade covers the change and goes away by itself within this time.
      t.frames(1000);
      EXPECT_EQ(t.page("shade_show"), "false");
    }
    // There is a button to press only when a dialog is up. The exit must follow the press, so it
    // is counted afterwards.
    if (std::string(c.message) != "hidden") t.press_ok();
    t.frames(20);
    EXPECT_EQ(t.stand_ins.app.exits(), c.exits);
  }
}

TEST(StartFlow, TheStartRequestCallsWhatTheTouchHolds) {
  TempRoot root;
  Started t(root);
  // A request that finds nothing bound is dropped. It is not kept for later either: the counter
  // bound next ends at 1, not 2.
  t.run("require('entrance.main_ui').SetBind('on_start_game', nil)");
  t.stand_ins.app.broadcast("[\"请求开始游戏\"]");
  t.frames(20);
  t.run("touched = 0 require('entrance.main_ui').SetBind('on_start_game', function() touched = touched + 1 end)");
  t.stand_ins.app.broadcast("[\"请求开始游戏\"]");
  t.frames(20);
  EXPECT_EQ(t.eval("touched"), "1");
}

TEST(StartFlow, TheMapLoadingScreens) {
  TempRoot root;
  Started t(root);
  // ASSERT_TRUE returns from the function it stands in, so a failure leaves this lambda but not
  // the test.
  auto raise = [&](const char* callback, std::string_view value) {
    ASSERT_TRUE(t.state->callback("game_events", callback, value).ok);
  };
  raise("on_game_start", "fight");
  EXPECT_EQ(t.global("CURRENT_MAP"), "fight");
  EXPECT_EQ(t.page("login") + t.page("loading"), "falsetrue");
  // The last stage is an unknown name and shows that the page then falls back to the general text.
  const std::pair<const char*, const char*> stages[] = {{"resource", "正在加载资源 ..."},
                                                        {"lua", "正在加载游戏逻辑 ..."},
                                                        {"scene", "正在加载场景 ..."},
                                                        {"wait_other_player", "加载完毕 ..."},
                                                        {"odd", "正在加载 ..."}};
  for (const auto& [stage, text] : stages) {
    ASSERT_TRUE(t.state->callback("game_events", "on_game_loading", std::string_view(stage), 50.0).ok);
    EXPECT_EQ(t.page("loading_text"), text);
  }
  EXPECT_EQ(t.page("loading_icon_show") + t.page("loading_panel_show"), "truetrue");
  // One entry for each of the five stage reports, the unknown one included.
  EXPECT_EQ(t.stand_ins.statistics.of("loading").size(), 5u);
  // Ready before the map says it is: hidden 100 ms after the load.
  t.run("require('base.lobby').send_luastate_broadcast('map_prepare_to_enter', {})");
  t.frames(20);
  raise("on_game_started", "fight");
  // At about 90 ms the panel must still be up and at about 110 ms it must be gone, which brackets
  // the delay of 100.
  t.frames(90);
  EXPECT_EQ(t.page("loading"), "true");
  t.frames(20);
  EXPECT_EQ(t.page("loading"), "false");
  // Unloaded, loaded again, then the map is ready: at the next frame.
  raise("on_game_exit", "fight");
  // Leaving the map raises the loading panel again and clears both flags, so the next load has to
  // wait for both events anew.
  EXPECT_EQ(t.page("loading") + t.page("loading_text"), "true加载中 ...");
  EXPECT_FALSE(t.flags().map_load_finish);
  EXPECT_FALSE(t.flags().map_prepare_to_enter);
  raise("on_game_started", "fight");
  t.run("require('entrance.main_ui').SetBind('loading', true)");
  t.frames(200);
  // Raised again after the wait, so that the "false" at the end can only come from the message
  // that follows.
  t.run("require('entrance.main_ui').SetBind('loading', true)");
  t.run("require('base.lobby').send_luastate_broadcast('map_prepare_to_enter', {})");
  t.frames(30);
  EXPECT_EQ(t.page("loading"), "false");
}

// The name becomes part of the picture's path, so a name that is empty or holds a slash or a colon
// is ignored with a warning. Both pictures follow an accepted name.
TEST(StartFlow, AMapNamesItsLoadingPicture) {
  struct Case {
    const char* map;
    bool taken;
  };
  const Case cases[] = {{"fight", true}, {"../x", false}, {"a/b", false}, {"c:d", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    TempRoot root;
    Started t(root);
    // A known value that must survive when the name is refused.
    t.run("require('entrance.main_ui').SetBind('background_image', 'before')");
    t.run(std::string("require('base.lobby').send_luastate_broadcast('map_to_enter', {map_name = '") + c.map + "'})");
    t.frames(20);
    if (c.taken) {
      EXPECT_EQ(t.page("background_image"), "@fight/image/start_loading.png");
      EXPECT_EQ(t.page("background_image2"), "@fight/image/start_loading.png");
    } else {
      EXPECT_EQ(t.page("background_image"), "before");
      EXPECT_TRUE(testing_support::in_order(t.lines(host::Level::warn), {"map_to_enter: 地图名不合法, 已忽略"}));
    }
  }
  TempRoot root;
  Started t(root);
  t.run("require('entrance.main_ui').SetBind('background_image', 'x')");
  // Going back to the lobby clears the picture, so the map's does not stay behind.
  t.run("base.game:event_notify('退出游戏返回大厅')");
  EXPECT_EQ(t.page("background_image"), "nil");
}

}  // namespace
