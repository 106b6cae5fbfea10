// The stand-in lobby platform answers the states through the process's
// pump alone: answers given at once are posted, delayed ones wait in its
// step and count the pump's milliseconds.
#include <gtest/gtest.h>

#include "lobby/lobby_test_state.hpp"

namespace {

using testing_support::eval_in;
using testing_support::LobbyTestState;
using Fate = host::HeadlessLobby::Fate;

TEST(LobbyPlatform, AnswersReachTheStatesOnlyWhenThePumpRuns) {
  LobbyTestState t;
  auto game = t.lobby_state({.kind = host::StateKind::game});
  t.frame();  // the answers to what the wrappers asked while they loaded
  const char* listen = R"(
    got = {}
    lobby.register_event('已连接', function() got[#got + 1] = 'connected' end)
    lobby.register_luaState_event('k', function(v) got[#got + 1] = 'message ' .. v end)
  )";
  t.run(listen);
  ASSERT_TRUE(game->run_string(listen).ok);
  t.platform().next_reply("on_reconnect_response", Fate{.delay_ms = 100});
  t.run("lobby.connect_entrance(); lobby.send_luastate_broadcast('k', 7)");
  t.run("lobby.reconnect(function(code) got[#got + 1] = 'reply ' .. code end)");
  EXPECT_EQ(t.eval("#got"), "0");
  EXPECT_EQ(t.stand_ins.pump.waiting(), 2u);  // the connection and the message
  EXPECT_TRUE(t.platform().waiting());        // the delayed reply

  // The pump run alone, no frame callbacks: both states hear what was posted.
  t.stand_ins.pump.run(60);
  EXPECT_EQ(t.eval("table.concat(got, ',')"), "connected,message 7");
  EXPECT_EQ(eval_in(game->lua(), "table.concat(got, ',')"), "connected,message 7");
  // The reply counts the pump's milliseconds and goes to the asking state.
  t.stand_ins.pump.run(39);
  EXPECT_EQ(t.eval("#got"), "2");
  t.stand_ins.pump.run(1);
  EXPECT_EQ(t.eval("got[3]"), "reply 0");
  EXPECT_EQ(eval_in(game->lua(), "#got"), "2");
  EXPECT_FALSE(t.platform().waiting());
}

TEST(LobbyPlatform, AStateThatEndsBeforeThePumpRunsIsSkippedAndAnErrorStaysInItsState) {
  LobbyTestState t;
  auto leaving = t.lobby_state({.kind = host::StateKind::game});
  auto failing = t.lobby_state({.kind = host::StateKind::game});
  ASSERT_TRUE(failing->run_string(
                         "lobby.register_event('进入前台', function() error('broke', 0) end)")
                  .ok);
  t.run("lobby.register_event('进入前台', function() seen = true end)");
  t.platform().notify("on_did_enter_foreground", {});
  t.end_state(leaving);
  t.stand_ins.pump.run(16);
  EXPECT_EQ(t.eval("seen"), "true");
  EXPECT_EQ(failing->escaped_errors(), 1);
  EXPECT_EQ(t.state->escaped_errors(), 0);
  EXPECT_TRUE(t.logged("lobby_events.on_did_enter_foreground failed: broke"));
}

}  // namespace
