// The wrapper's events, fields, notifications and forwarding, driven
// through the stand-in lobby platform as the host drives them.
#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "lobby/lobby_test_state.hpp"

namespace {

using testing_support::LobbyTestState;
using Values = host::HeadlessLobby::Values;
using Packed = host::HeadlessLobby::Packed;

// A recorder of handler calls: got() is the list of texts it collected.
constexpr const char* kRecorder = R"(
  got = {}
  function record(text) got[#got + 1] = text end
  function got_text() return table.concat(got, ',') end
)";

TEST(LobbyEvents, HandlersRunOldestFirstAndARemovedOneIsSkipped) {
  LobbyTestState t;
  t.run(kRecorder);
  // Each handler records its letter and its argument count, so one text proves both the order of
  // the calls and that a notification without values passes none on.
  t.run(R"(
    handles = {}
    for _, name in ipairs({'a', 'b', 'c'}) do
      handles[name] = lobby.register_event('进入前台', function(...)
        record(name .. select('#', ...))
      end)
    end
  )");
  // notify only posts the notification. The handlers run when frame() drives the pump, so
  // expectations on their effects have to follow frame().
  t.platform().notify("on_did_enter_foreground", {});
  t.frame();
  EXPECT_EQ(t.eval("got_text()"), "a0,b0,c0");  // no handle or trigger comes first

  // The second remove on the same handle must do nothing: it may neither raise nor take out a
  // neighbour, which the surviving a and c show.
  t.run("got = {}; handles.b:remove(); handles.b:remove()");
  t.platform().notify("on_did_enter_foreground", {});
  t.frame();
  EXPECT_EQ(t.eval("got_text()"), "a0,c0");
  // The handle of c still says 3 after b is gone. Removal renumbers nothing, so handles given out
  // earlier go on naming their own handler.
  EXPECT_EQ(t.eval("handles.c.name .. handles.c.index"), "进入前台3");
}

TEST(LobbyEvents, AHandlerAddedDuringADispatchRunsInThatDispatch) {
  LobbyTestState t;
  t.run(kRecorder);
  // The first handler registers another for the same event while that event is being dispatched.
  // The result first7,late7 means the dispatch notices handlers appended behind its current
  // position, instead of stopping at a length taken beforehand, and gives the newcomer the same
  // argument.
  t.run(R"(
    lobby.register_event('开始游戏', function(code)
      record('first' .. code)
      if not added then
        added = true
        lobby.register_event('开始游戏', function(c) record('late' .. c) end)
      end
    end)
  )");
  t.platform().notify("on_start_game_notify", {std::int64_t{7}});
  t.frame();
  EXPECT_EQ(t.eval("got_text()"), "first7,late7");
}

TEST(LobbyEvents, AOnceHandlerRunsOnceAndKeepsItsSlot) {
  LobbyTestState t;
  t.run(kRecorder);
  t.run(R"(
    once = lobby.register_once('已连接', function() record('once') end)
    later = lobby.register_event('已连接', function() record('later') end)
  )");
  // The first round runs both handlers and the second runs only the plain one, which gives
  // once,later,later.
  for (int i = 0; i < 2; ++i) {
    t.platform().notify("on_entrance_connected", {});
    t.frame();
  }
  EXPECT_EQ(t.eval("got_text()"), "once,later,later");
  // The two indexes, 1 and 2, are joined as text, hence 12.
  EXPECT_EQ(t.eval("once.index .. later.index"), "12");
  // The new handler gets 3: the slot of the spent once handler is neither freed nor handed out
  // again.
  EXPECT_EQ(t.eval("lobby.register_event('已连接', print).index"), "3");
}

TEST(LobbyEvents, AnErrorEndsTheDispatchReachesTheHostAndKeepsTheOnceMark) {
  LobbyTestState t;
  t.run(kRecorder);
  // The middle handler raises on its first call alone, so the same registration can be watched
  // failing and then succeeding.
  t.run(R"(
    lobby.register_event('异地登录', function() record('before') end)
    lobby.register_once('异地登录', function()
      record('raising')
      if not raised then raised = true; error('handler broke') end
    end)
    lobby.register_event('异地登录', function() record('after') end)
  )");
  t.platform().notify("on_login_at_other_place_notify", {});
  // frame() returns the errors raised while it ran, so a failing handler neither stops the test
  // nor goes unnoticed.
  const auto errors = t.frame();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("handler broke"), std::string::npos);
  EXPECT_EQ(t.state->escaped_errors(), 1);
  // 'after' is missing because the error ended the dispatch at the second handler. Handlers
  // registered behind one that raises don't hear that notification.
  EXPECT_EQ(t.eval("got_text()"), "before,raising");
  EXPECT_EQ(t.eval("lobby.logined"), "false");  // the field was set before the handlers

  // The failed call did not use up the once handler. The first round runs it again, this time to
  // its end, and gives before,raising,after; only then is it spent, so the second round gives
  // before,after.
  t.run("got = {}");
  for (int i = 0; i < 2; ++i) {
    t.platform().notify("on_login_at_other_place_notify", {});
    EXPECT_TRUE(t.frame().empty());
  }
  EXPECT_EQ(t.eval("got_text()"), "before,raising,after,before,after");
}

TEST(LobbyEvents, AHandlerMayWaitInACoroutineThatRaisesTheEvent) {
  LobbyTestState t;
  t.run(kRecorder);
  // The callback is called directly inside a coroutine, not through the platform, so the first
  // handler's yield has to pass through the wrapper's dispatch to the outer resume. A dispatch
  // that ran handlers behind a call Lua can't yield across would raise here instead.
  t.run(R"(
    lobby.register_event('进入前台', function() record('a'); coroutine.yield(); record('b') end)
    lobby.register_event('进入前台', function() record('c') end)
    co = coroutine.create(function() lobby_events.on_did_enter_foreground() end)
    assert(coroutine.resume(co))
  )");
  // The first resume stops at the yield inside the first handler. The second handler has not run,
  // because the dispatch waits with the coroutine instead of going on to the next one.
  EXPECT_EQ(t.eval("got_text()"), "a");
  t.run("assert(coroutine.resume(co))");
  // The second resume finishes the first handler with b, then runs the second with c, and the
  // coroutine ends. The status is joined on without a comma, hence cdead.
  EXPECT_EQ(t.eval("got_text() .. coroutine.status(co)"), "a,b,cdead");
}

TEST(LobbyEvents, HandlesOfNoSlotAreRefused) {
  LobbyTestState t;
  t.run("h = lobby.register_event('ev', print)");
  // A handle is a table that scripts can write to, so remove has to check what it reads. The codes
  // give it an index beyond the list, a table for a name, a fractional index and a number in place
  // of the handle.
  for (const char* code : {"h.index = 9; h:remove()", "h.name = {}; h:remove()",
                           "h.index = 0.5; h:remove()", "getmetatable(h).__index.remove(5)"}) {
    // The code of the round before spoiled its handle, so this round takes a new one. At most five
    // handlers are registered by the end, which keeps index 9 outside the list.
    t.run("h = lobby.register_event('ev', print)");
    // When the call succeeds, pcall gives no second value and the comparison is false. It is true
    // only if remove raised an error value.
    EXPECT_EQ(t.eval("select(2, pcall(function() " + std::string(code) + " end)) ~= nil"), "true")
        << code;
  }
  // A handler of the wrong type is refused when it is registered, not later in the middle of a
  // dispatch.
  EXPECT_EQ(t.eval("pcall(lobby.register_event, 'ev', 'not a function')"), "false");
}

// What each host notification raises, logs and sets.
TEST(LobbyEvents, EachNotificationLogsItsLineAndRaisesItsEvent) {
  // One notification with its values, and the traces it must leave. level and args come last and
  // have defaults, so a row for a plain info line without arguments can stop after line.
  struct Case {
    const char* callback;
    Values values;
    const char* event;  // nullptr: none
    const char* line;
    host::Level level = host::Level::info;
    const char* args = "";  // the event's arguments as the handler saw them
  };
  // The packed map serves several rows as a table argument. The row for a started match also reads
  // its fields: operator_user_id and map_name turn up in the expected line as u7 and arena.
  msgpack::sbuffer params;
  msgpack::pack(params, std::map<std::string, std::string>{{"operator_user_id", "u7"},
                                                           {"map_name", "arena"}});
  const Packed start{std::string(params.data(), params.size())};
  // on_match_info_changed_notify has five rows because its first value picks the event and is not
  // passed on: 'failed' with 9 raises 匹配失败 with 9 alone. A word without an event of its own, such
  // as 'paused', raises nothing and leaves just the general line.
  const Case cases[] = {
      {"on_start_game_notify", {std::int64_t{3}}, "开始游戏", "开始游戏", host::Level::info, "3"},
      {"on_game_connected", {}, "建立游戏连接", "建立游戏连接"},
      {"on_game_disconnected", {}, "断开游戏连接", "断开游戏连接"},
      {"on_game_connect_failed", {}, "游戏连接失败", "游戏连接失败"},
      {"on_game_login_error", {std::int64_t{12}}, "游戏登录异常", "游戏登录异常 error_code: 12",
       host::Level::info, "12"},
      {"on_join_team_notify", {std::string("u1")}, "加入队伍", "加入队伍, user_id: u1",
       host::Level::info, "u1"},
      {"on_leave_team_notify", {std::string("u1")}, "离开队伍", "离开队伍", host::Level::info,
       "u1"},
      {"on_team_invited_notify",
       {std::string("u2"), std::string("k"), std::string("t"), std::string("i")},
       "收到队伍邀请", "收到队伍邀请", host::Level::info, "u2 k t i"},
      {"on_team_current_status_notify", {start}, "收到队伍状态通知", "收到队伍状态通知",
       host::Level::info, "table"},
      {"on_team_master_changed_notify", {start}, "收到队长更换通知", "收到队长更换通知",
       host::Level::info, "table"},
      {"on_did_enter_foreground", {}, "进入前台", "进入前台"},
      {"on_sync_user_game_status_notify", {std::string("u3"), std::int64_t{2}, std::string("s")},
       "收到本队人员游戏状态更新", "收到本队人员游戏状态更新\tu3\t2\ts", host::Level::debug,
       "u3 2 s"},
      {"on_sync_user_match_status_notify", {std::string("u3"), true}, "收到本队人员匹配状态更新",
       "收到本队人员匹配状态更新\tu3\ttrue", host::Level::debug, "u3 true"},
      {"on_entrance_connected", {}, "已连接", "连接上 entrance"},
      {"on_entrance_disconnected", {}, "断开连接", "与 entrance 断开连接"},
      {"on_entrance_connect_error_catched", {std::int64_t{5}, std::string("refused")}, "连接错误",
       "连接 entrance 错误\t5\trefused", host::Level::info, "5 refused"},
      {"on_login_response", {std::int64_t{4}}, "登录", "登录\t4", host::Level::info, "4"},
      {"on_login_at_other_place_notify", {}, "异地登录", "异地登录"},
      {"on_match_info_changed_notify", {std::string("start"), start}, "开始匹配",
       "开始匹配, 操作者: u7, 地图: arena", host::Level::info, "table"},
      {"on_match_info_changed_notify", {std::string("failed"), std::int64_t{9}}, "匹配失败",
       "匹配失败: error_ode: 9", host::Level::info, "9"},
      {"on_match_info_changed_notify", {std::string("cancelled")}, "取消匹配", "取消匹配"},
      {"on_match_info_changed_notify", {std::string("success")}, "匹配成功", "匹配成功"},
      {"on_match_info_changed_notify", {std::string("paused")}, nullptr, "收到匹配状态通知"},
  };
  // These are the events of all the rows, watched together, so a notification that raised a wrong
  // or additional one of them would show up in seen.
  const char* events[] = {"开始游戏", "建立游戏连接", "断开游戏连接", "游戏连接失败",
                          "游戏登录异常", "加入队伍", "离开队伍", "收到队伍邀请",
                          "收到队伍状态通知", "收到队长更换通知", "进入前台",
                          "收到本队人员游戏状态更新", "收到本队人员匹配状态更新", "已连接",
                          "断开连接", "连接错误", "登录", "异地登录", "开始匹配", "匹配失败",
                          "取消匹配", "匹配成功"};
  LobbyTestState t;
  // watch writes a call as event(arguments). select('#') counts nil arguments too, and a table is
  // written as the word table because its printed address differs from run to run.
  t.run(R"(
    seen = {}
    function watch(event)
      lobby.register_event(event, function(...)
        local parts = {}
        for i = 1, select('#', ...) do
          local v = select(i, ...)
          parts[i] = type(v) == 'table' and 'table' or tostring(v)
        end
        seen[#seen + 1] = event .. '(' .. table.concat(parts, ' ') .. ')'
      end)
    end
  )");
  for (const char* event : events) t.run(std::string("watch('") + event + "')");
  for (const auto& c : cases) {
    // Logs and calls are cleared for each row, so one state with its watchers can serve them all
    // without an earlier row satisfying a later one.
    t.logs.clear();
    t.run("seen = {}");
    t.platform().notify(c.callback, c.values);
    EXPECT_TRUE(t.frame().empty()) << c.callback;
    // The whole text must match: one entry such as 匹配失败(9), or nothing at all for the row without
    // an event.
    const std::string expected = c.event ? std::string(c.event) + "(" + c.args + ")" : "";
    EXPECT_EQ(t.eval("table.concat(seen, ';')"), expected) << c.callback << " " << c.line;
    // Only lines of the row's own level are searched, so a debug line that was logged as info
    // fails the row.
    const auto lines = t.lines(c.level);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
        << c.callback << " should log " << c.line;
  }
}

TEST(LobbyEvents, FieldsAreSetBeforeTheHandlersSeeTheEvent) {
  struct Case {
    const char* callback;
    Values values;
    const char* event;
    const char* before;  // the fields' state, set first
    const char* seen;    // logined, reconnecting as the handlers see them
  };
  // The rows share one state, so before sets a field to the value that the notification has to
  // change. In the last row reconnecting must be cleared while logined stays true: a new
  // connection ends the reconnecting but does not touch the login.
  const Case cases[] = {
      {"on_login_response", {std::int64_t{0}, std::int64_t{1}}, "登录", "", "true false"},
      {"on_login_response", {std::int64_t{5}}, "登录", "lobby.logined = true", "false false"},
      {"on_entrance_disconnected", {}, "断开连接", "lobby.logined = true", "false false"},
      {"on_entrance_connect_error_catched", {std::int64_t{1}, std::string("x")}, "连接错误",
       "lobby.logined = true", "false false"},
      {"on_login_at_other_place_notify", {}, "异地登录", "lobby.logined = true", "false false"},
      {"on_entrance_connected", {}, "已连接", "lobby.reconnecting = true; lobby.logined = true",
       "true false"},
  };
  LobbyTestState t;
  EXPECT_EQ(t.eval("tostring(lobby.reconnecting) .. '[' .. lobby.current_map_name .. ']'"),
            "false[]");
  for (const auto& c : cases) {
    t.run(c.before);
    // The fields are read inside the handler, not after the frame, since a later read could not
    // tell whether they were set before or after the dispatch. A once handler leaves with its row,
    // so the second 登录 row is read by its own handler.
    t.run(std::string("lobby.register_once('") + c.event +
          "', function() seen = tostring(lobby.logined) .. ' ' .. tostring(lobby.reconnecting) end)");
    t.platform().notify(c.callback, c.values);
    t.frame();
    EXPECT_EQ(t.eval("seen"), c.seen) << c.callback;
  }
}

TEST(LobbyEvents, TheCurrentMapFollowsMapLoadsAndDecidesIsInGame) {
  LobbyTestState t;
  t.platform().set_lobby_map_name("lobby_map");
  t.logs.clear();
  // No map has been loaded yet. The empty name differs from lobby_map, but it must not count as
  // being in a game.
  EXPECT_EQ(t.eval("lobby:is_in_game()"), "false");
  EXPECT_EQ(t.lines(host::Level::debug).back(), "is_in_game\t:lobby_map");
  // Loading the lobby's own map records its name and still isn't a game. Only a name that differs,
  // such as arena, makes the answer true.
  t.run("game_events.on_game_start('lobby_map')");
  EXPECT_EQ(t.eval("lobby.current_map_name"), "lobby_map");
  EXPECT_EQ(t.eval("lobby:is_in_game()"), "false");
  t.run("game_events.on_game_start('arena')");
  EXPECT_EQ(t.eval("lobby:is_in_game()"), "true");
  EXPECT_EQ(t.lines(host::Level::debug).back(), "is_in_game\tarena:lobby_map");
  EXPECT_TRUE(t.logged("current map\tarena"));
  // The current map is still arena here, so a comparison that ignored case would turn the answer
  // to false.
  t.platform().set_lobby_map_name("Arena");  // compared exactly
  EXPECT_EQ(t.eval("lobby:is_in_game()"), "true");
}

TEST(LobbyEvents, VmNameIsTheStatesKind) {
  // The first element names std::pair because the loop takes the type of its list from it. The
  // plain braces after it have no type of their own.
  for (auto [kind, name] : {std::pair{host::StateKind::application, "StateApplication"},
                            {host::StateKind::game, "StateGame"},
                            {host::StateKind::editor, "StateEditor"}}) {
    LobbyTestState t({.info = {.kind = kind}});
    EXPECT_EQ(t.eval("lobby.vm_name()"), name);
  }
}

TEST(LobbyEvents, OtherNamesAreTheHostsOperations) {
  // A startup state: nothing asked of the host while the wrapper loads.
  LobbyTestState t({.info = {.kind = host::StateKind::application, .main_map_name = "common"}});
  // An operation the host does not offer and a made-up name both read as nil instead of raising,
  // so a script can test for an operation before it calls it.
  t.platform().withhold("set_test_map");
  EXPECT_EQ(t.eval("lobby.set_test_map == nil and lobby.no_such_operation == nil"), "true");
  EXPECT_EQ(t.eval("lobby[1] == nil"), "true");
  // Reading an operation makes a new function each time, so scripts can't compare two reads or use
  // them as keys. The two functions below still reach the same host operation.
  EXPECT_EQ(t.eval("lobby.connect_entrance ~= lobby.connect_entrance"), "true");
  t.run(R"(
    local a, b = lobby.set_entrance_address, lobby.set_entrance_address
    a('10.0.0.1'); b('10.0.0.2')
    lobby.set_game_flag(false)
    lobby.set_lobby_map_name('hall')
    lobby.connect_entrance()
  )");
  // The queries answer from the host's present state: the entrance already counts as connected,
  // although its event is still to come.
  EXPECT_EQ(t.eval("lobby.lobby_map_name() .. tostring(lobby.entrance_connected())"), "halltrue");
  EXPECT_EQ(t.platform().count("set_entrance_address"), 2);
  // Positions in calls() count from 0 and hold only because this state asked the host nothing
  // while loading. Entry 1 is the second address and entry 2 the game flag, recorded as text.
  EXPECT_EQ(t.platform().calls()[1].args, std::vector<std::string>{"10.0.0.2"});
  EXPECT_EQ(t.platform().calls()[2].args, std::vector<std::string>{"false"});
  t.platform().set_status(host::HeadlessLobby::Status::switching);
  EXPECT_EQ(t.eval("tostring(lobby.switching()) .. tostring(lobby.in_no_state())"), "truefalse");
  // Called without its argument, the operation raises in the script.
  EXPECT_EQ(t.eval("select(2, pcall(lobby.set_entrance_address)) ~= nil"), "true");
  // The outcome of the connection arrives later, as a lobby event.
  t.run("lobby.register_event('已连接', function() connected = true end)");
  EXPECT_EQ(t.eval("connected"), "nil");
  t.frame();
  EXPECT_EQ(t.eval("connected"), "true");
}

TEST(LobbyEvents, LoadingAgainKeepsTheTableAndReplacesTheCallbacksInPlace) {
  LobbyTestState t;
  // One callback is cleared first, so that only the reload can bring it back. The handler is
  // registered before the reload to show that it outlives it.
  t.run(R"(
    events = lobby_events
    old = lobby_events.on_did_enter_foreground
    lobby_events.on_did_enter_foreground = nil
    lobby.register_event('进入前台', function() count = (count or 0) + 1 end)
  )");
  // A second run of the module's loader, as hot reload makes it.
  t.run("package.loaded['base.lobby'] = nil; second = require 'base.lobby'");
  // The reload must fill the existing tables. New ones would leave earlier references, such as
  // events here, pointing at tables that are no longer updated.
  EXPECT_EQ(t.eval("second == lobby and events == lobby_events"), "true");
  EXPECT_EQ(t.eval("lobby_events.on_did_enter_foreground ~= nil"), "true");
  t.platform().notify("on_did_enter_foreground", {});
  t.frame();
  EXPECT_EQ(t.eval("count"), "1");  // the router and handlers were kept, not doubled
}

}  // namespace
