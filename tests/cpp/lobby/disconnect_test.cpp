// The disconnect and reconnect flows in a process of two states: the
// startup state and a game state with a game map loaded, driven by the
// stand-in lobby's faults on the virtual clock. The host raises the map
// load in both states, so both are in the game and each runs the game
// recovery for itself. Each scenario checks the texts the game state's
// dialog showed, the requests that reached the lobby client and the flags
// at the end.
#include <gtest/gtest.h>

#include <functional>

#include "lobby/disconnect/recovery_rules.hpp"
#include "lobby/lobby_test_state.hpp"
#include "startup/module_names.hpp"
#include "startup/pending_update.hpp"
#include "temp_root.hpp"

namespace {

using testing_support::LobbyTestState;
using testing_support::TempRoot;
using Values = host::HeadlessLobby::Values;

struct TwoStates : LobbyTestState {
  // The startup state with its launcher, which connects and logs in, then
  // a game state with the map "fight" loaded, the load raised in both
  // states.
  explicit TwoStates(const TempRoot& temp, bool load_game = true)
      : LobbyTestState(testing_support::Setup{
            .info = {.kind = host::StateKind::application, .main_map_name = "common"},
            .add_modules = testing_support::pending_update,
            .root = temp.path,
            .disconnect_flows = true}) {
    platform().set_status(host::HeadlessLobby::Status::game);
    run(std::string("require '") + startup::module_names::launcher + "'");
    for (int i = 0; i < 10 && logins() == 0; ++i) frame();
    frame();
    EXPECT_EQ(logins(), 1);
    if (load_game) open_game();
  }

  void open_game() {
    game = lobby_state({.kind = host::StateKind::game});
    platform().load_map("fight");
    frame();
  }

  void in_game(const std::string& code) {
    const auto outcome = game->run_string(code, "=(game)");
    ASSERT_TRUE(outcome.ok) << outcome.error;
  }
  std::string game_eval(const std::string& expression) {
    return testing_support::eval_in(game->lua(), expression);
  }

  // Frames of 10 ms until `ms` have passed, noting each text the game
  // state's dialog comes to show, and "hidden" when it goes.
  void run_for(double ms) {
    for (double at = 0; at < ms; at += 10) {
      for (const auto& error : frame(10)) ADD_FAILURE() << error;
      if (!game) continue;
      const std::string now = game_eval(
          "base.ui.bind.confirm.show and base.ui.bind.confirm.text or 'hidden'");
      if (now != last_shown) {
        if (now != "hidden" || !last_shown.empty()) shown.push_back(now);
        last_shown = now;
      }
    }
  }

  int asked(std::string_view name) const { return stand_ins.lobby.count(name); }
  int logins() const { return asked("token_login") + asked("guest_login"); }
  int broadcasts(std::string_view name) const {
    int n = 0;
    for (const auto& text : stand_ins.app.broadcasts()) {
      n += text.find("\"" + std::string(name) + "\"") != std::string::npos;
    }
    return n;
  }
  std::string flags(host::ScriptState* s) {
    return testing_support::eval_in(
        s->lua(),
        "tostring(IS_SOLVE_LOBBY_DISCONNECT) .. tostring(IS_SOLVE_GAME_DISCONNECT) .. "
        "tostring(IS_SOLVE_LOGIN_ERROR)");
  }
  std::vector<std::string> returns(std::string_view why) const {
    std::vector<std::string> found;
    for (const auto& e : stand_ins.statistics.of("return_to_lobby")) {
      if (e.text == why) found.push_back(*e.text);
    }
    return found;
  }

  host::ScriptState* game = nullptr;
  std::vector<std::string> shown;
  std::string last_shown;
};

const std::string kAllClear = "falsefalsefalse";

std::vector<std::string> texts(std::initializer_list<const char*> list) {
  return {list.begin(), list.end()};
}

TEST(Disconnect, TheStartUpEndsWithTheFlowsAndWhatTheyLoad) {
  TempRoot root;
  TwoStates t(root);
  for (host::ScriptState* s : {t.state.get(), t.game}) {
    EXPECT_EQ(t.flags(s), kAllClear);
    EXPECT_EQ(testing_support::eval_in(
                  s->lua(), "type(command) .. type(base.ui.bind.confirm) .. "
                            "type(require('base.account').is_logined)"),
              "tabletablefunction");
  }
}

TEST(DisconnectRules, TextsAndRetriedLogins) {
  using namespace lobby::disconnect;
  EXPECT_EQ(login_error_text(1), "游戏局已满");
  EXPECT_EQ(login_error_text(6), "游戏已经结束");
  EXPECT_EQ(login_error_text(7), "兄弟，你账号被封了吧！");
  EXPECT_EQ(login_error_text(9), "未知错误");
  EXPECT_EQ(login_error_text(0), "未知错误");
  EXPECT_EQ(reconnect_text(1), "努力重连中 (1) ...");
  EXPECT_EQ(reconnect_text(4), "努力重连中 (4) ...");
  EXPECT_EQ(reconnect_text(5), "努力重连中，网络状况不佳 ...");
  EXPECT_FALSE(login_retried(0));
  EXPECT_FALSE(login_retried(5));
  EXPECT_TRUE(login_retried(3));
  EXPECT_TRUE(login_retried(-1));
  LoginRetry retry;
  std::vector<double> delays;
  for (int i = 0; i < 9; ++i) delays.push_back(retry.next_ms());
  EXPECT_EQ(delays, (std::vector<double>{100, 200, 400, 800, 1600, 3200, 5000, 5000, 5000}));
  retry.reset();
  EXPECT_EQ(retry.next_ms(), 100);
  LoginDesk desk;
  EXPECT_TRUE(desk.ask(0));
  EXPECT_FALSE(desk.ask(1));
  desk.settle();
  EXPECT_TRUE(desk.ask(2));
  // A login never answered holds back the next ones only for a while.
  EXPECT_FALSE(desk.ask(2 + LoginDesk::kAnswerMs - 1));
  EXPECT_TRUE(desk.ask(2 + LoginDesk::kAnswerMs));
  EXPECT_FALSE(desk.ask(3 + LoginDesk::kAnswerMs));
}

// The entrance goes down with the game host and stays down for a while; the
// startup state reconnects when asked, logs in again, and the game state
// rejoins or returns to the lobby map.
TEST(Disconnect, EntranceDownThenBack) {
  struct Case {
    const char* name;
    double down_ms;
    bool rejoinable;
    std::vector<std::string> shown;
    int rejoins;
    int game_returns;
  };
  const Case cases[] = {
      {"short, rejoined", 1500, true,
       texts({"努力重连中 (1) ...", "努力重连中 (2) ...", "努力重连中 (3) ...", "hidden",
              "连接服务器 ...", "hidden"}),
       1, 0},
      {"six seconds, game over", 6000, false,
       texts({"努力重连中 (1) ...", "努力重连中 (2) ...", "努力重连中 (3) ...",
              "努力重连中 (4) ...", "努力重连中，网络状况不佳 ...", "hidden"}),
       0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    TwoStates t(root);
    if (c.rejoinable) {
      t.platform().answer("on_can_reconnect_response",
                          Values{std::int64_t{0}, true, std::string("fight")});
    }
    const int logins_before = t.logins();
    t.platform().set_entrance_error(2, "down");
    t.platform().drop_entrance();
    t.platform().lose_game_host();
    t.run_for(c.down_ms);
    t.platform().set_entrance_error(0, "");
    t.run_for(5000);
    if (c.rejoinable) {
      t.platform().notify("on_game_connected", {});
      t.run_for(20);
    }
    EXPECT_EQ(t.shown, c.shown);
    // Once a second while down, from each of the two states' recoveries.
    const int seconds = static_cast<int>(c.down_ms / 1000) + 1;
    EXPECT_GE(t.broadcasts("重连entrance"), seconds);
    EXPECT_LE(t.broadcasts("重连entrance"), 2 * (seconds + 1));
    EXPECT_EQ(t.logins(), logins_before + 1);  // one login once the entrance is back
    // Each state's game recovery asks for itself; neither returns to the
    // lobby map while the other rejoins.
    EXPECT_EQ(t.asked("reconnect"), 2 * c.rejoins);
    EXPECT_EQ(t.returns("on_game_disconnect").size(), static_cast<std::size_t>(2 * c.game_returns));
    EXPECT_EQ(t.returns("on_lobby_disconnect").size(), 0u);
    EXPECT_EQ(t.flags(t.state.get()), kAllClear);
    EXPECT_EQ(t.flags(t.game), kAllClear);
  }
}

// Failed logins are asked again through the startup state, one login at a
// time whatever the number of states that saw the failure.
TEST(Disconnect, FailedLoginsThenSuccess) {
  TempRoot root;
  TwoStates t(root);
  t.platform().answer("on_can_reconnect_response",
                      Values{std::int64_t{0}, true, std::string("fight")});
  t.platform().set_login_error(3);
  t.platform().drop_entrance();
  t.platform().lose_game_host();
  for (int tenth = 0; tenth < 30 && t.logins() < 200; ++tenth) t.run_for(100);
  // Each failure is asked again by both states, 100 ms after the first and
  // twice as long after each next one (100, 200, 400, 800, 1600 ms), and
  // answered with one login, not one per state.
  const int failing = t.logins();
  EXPECT_GE(failing, 5);
  EXPECT_LE(failing, 8);
  EXPECT_EQ(t.asked("reconnect"), 0);  // still waiting for a login
  t.platform().set_login_error(0);
  t.run_for(4000);
  EXPECT_LE(t.logins(), failing + 2);
  EXPECT_EQ(t.asked("reconnect"), 2);  // one from each state's recovery
  EXPECT_EQ(t.flags(t.game), kAllClear);
}

TEST(Disconnect, LoginStormStaysLinearWithTwoStates) {
  TempRoot root;
  TwoStates t(root);
  // Both states wait for a login once the entrance is back, and both ask
  // again after each failure.
  t.platform().set_login_error(3);
  t.platform().drop_entrance();
  t.platform().lose_game_host();
  // The same number of logins each second; a doubling storm stops the run
  // early.
  std::vector<int> counts{t.logins()};
  for (int tenth = 1; tenth <= 30 && t.logins() < 200; ++tenth) {
    t.run_for(100);
    if (tenth % 10 == 0) counts.push_back(t.logins());
  }
  ASSERT_EQ(counts.size(), 4u) << t.logins() << " logins";
  // The retries back off: each second has no more logins than the one before.
  const int first = counts[1] - counts[0];
  EXPECT_GE(first, 3);
  EXPECT_LE(counts[2] - counts[1], first);
  EXPECT_LE(counts[3] - counts[2], counts[2] - counts[1]);
}

TEST(Disconnect, LoginCodeFiveIsNotAskedAgain) {
  for (const auto& [code, retried] : {std::pair{3, true}, std::pair{5, false}}) {
    TempRoot root;
    TwoStates t(root, false);
    const int before = t.broadcasts("登录entrance");
    // The startup state saw a success already; a game state has not.
    t.open_game();
    t.platform().notify("on_login_response", Values{std::int64_t{code}});
    t.run_for(150);
    EXPECT_EQ(t.broadcasts("登录entrance") - before, retried ? 1 : 0) << code;
  }
}

// The game host alone is lost; the entrance stays connected and logged in.
TEST(Disconnect, GameHostLostAndRejoined) {
  struct Case {
    const char* name;
    bool login_before_game;  // the game state learnt of the login by message
    bool connected_during_wait;
    int resets;
    int rejoins;
  };
  const Case cases[] = {
      {"rejoined", true, false, 1, 1},
      {"login seen by the game state", false, false, 1, 1},
      {"connection back during the wait", true, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    TwoStates t(root, c.login_before_game);
    if (!c.login_before_game) {
      t.open_game();
      t.run("require('base.account').login()");
      t.run_for(20);
    }
    t.platform().answer("on_can_reconnect_response",
                        Values{std::int64_t{0}, true, std::string("fight")});
    t.platform().set_old_game_connection(true);  // the lobby map's connection stays
    t.in_game("lost = 0; require('base.lobby').register_event('断开游戏连接', function() lost = lost + 1 end)");
    t.platform().notify("on_game_disconnected", {});
    t.run_for(500);
    // A second loss while the recovery runs starts nothing more.
    t.platform().notify("on_game_disconnected", {});
    t.run_for(500);
    if (c.connected_during_wait) t.platform().notify("on_game_connected", {});
    t.run_for(3000);
    EXPECT_EQ(t.game_eval("lost"), "2");
    // Both states are in the game: each recovers for itself.
    EXPECT_EQ(t.asked("reset_network"), 2 * c.resets);
    EXPECT_EQ(t.asked("reconnect"), 2 * c.rejoins);
    EXPECT_EQ(t.broadcasts("重连entrance"), 0);
    EXPECT_EQ(t.shown, c.rejoins ? texts({"连接服务器 ..."}) : texts({}));
    EXPECT_EQ(t.flags(t.game), kAllClear);
    EXPECT_EQ(t.returns("on_lobby_disconnect").size(), 0u);
    EXPECT_EQ(t.returns("on_game_disconnect").size(), 0u);
    EXPECT_EQ(t.flags(t.state.get()), kAllClear);
  }
}

TEST(Disconnect, RejoinRefusedOrTimedOut) {
  struct Case {
    const char* name;
    std::function<void(host::HeadlessLobby&)> script;
    int returns;
    int checks;
  };
  const Case cases[] = {
      {"game over", [](host::HeadlessLobby&) {}, 1, 0},
      {"question times out",
       [](host::HeadlessLobby& p) {
         for (int state = 0; state < 2; ++state) p.next_reply("on_can_reconnect_response", {0, 0});
       },
       0, 1},
      {"rejoin fails",
       [](host::HeadlessLobby& p) {
         p.answer("on_can_reconnect_response", Values{std::int64_t{0}, true, std::string("f")});
         p.answer("on_reconnect_response", Values{std::int64_t{4}});
       },
       1, 0},
      {"rejoin times out",
       [](host::HeadlessLobby& p) {
         p.answer("on_can_reconnect_response", Values{std::int64_t{0}, true, std::string("f")});
         for (int state = 0; state < 2; ++state) p.next_reply("on_reconnect_response", {0, 0});
       },
       0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    TwoStates t(root);
    c.script(t.platform());
    t.platform().set_old_game_connection(true);
    t.platform().notify("on_game_disconnected", {});
    t.run_for(6000);
    // Per state: each runs the game recovery.
    EXPECT_EQ(t.returns("on_game_disconnect").size(), static_cast<std::size_t>(2 * c.returns));
    EXPECT_EQ(t.asked("return_to_lobby"), 2 * c.returns);
    EXPECT_EQ(t.asked("check_network"), 2 * c.checks);
    EXPECT_EQ(t.flags(t.game), kAllClear);
    EXPECT_EQ(t.flags(t.state.get()), kAllClear);
  }
}

TEST(Disconnect, LoginErrorReturnsToTheLobbyOnceTheEntranceIsBack) {
  for (const auto& [code, text] :
       {std::pair{6, "游戏已经结束, 正在返回大厅..."}, std::pair{9, "未知错误, 正在返回大厅..."}}) {
    TempRoot root;
    TwoStates t(root);
    t.platform().set_entrance_error(2, "down");
    t.platform().drop_entrance();
    t.platform().notify("on_game_login_error", Values{std::int64_t{code}});
    t.run_for(1500);
    EXPECT_EQ(t.game_eval("IS_SOLVE_LOGIN_ERROR"), "true");
    EXPECT_EQ(t.asked("return_to_lobby"), 0);
    t.platform().set_entrance_error(0, "");
    t.run_for(2000);
    EXPECT_EQ(t.game_eval("IS_SOLVE_LOGIN_ERROR"), "false");
    EXPECT_EQ(t.shown, texts({text, "hidden"}));
    EXPECT_EQ(t.returns("on_login_error").size(), 2u);  // each state handled it
  }
}

TEST(Disconnect, LossesThatAreIgnored) {
  TempRoot root;
  TwoStates t(root);
  t.platform().set_old_game_connection(true);
  // Switching: a loss is ignored and consumes the mark, a failure is not.
  t.in_game("base.game:send_broadcast('忽略下次游戏断线')");
  t.run_for(20);
  t.platform().set_status(host::HeadlessLobby::Status::switching);
  t.platform().notify("on_game_disconnected", {});
  t.run_for(20);
  t.platform().set_status(host::HeadlessLobby::Status::game);
  EXPECT_EQ(t.flags(t.game), kAllClear);
  t.platform().notify("on_game_disconnected", {});  // the mark is gone
  t.run_for(20);
  EXPECT_EQ(t.flags(t.game), "falsetruefalse");
  // Coming back to the foreground while a flow runs checks nothing.
  t.platform().notify("on_did_enter_foreground", {});
  t.run_for(20);
  EXPECT_EQ(t.asked("check_network"), 0);
  t.run_for(5000);
  t.platform().notify("on_did_enter_foreground", {});
  t.run_for(20);
  EXPECT_EQ(t.asked("check_network"), 2);  // once in each state
}

TEST(Disconnect, AFailedConnectionWhileSwitchingStartsARecovery) {
  TempRoot root;
  TwoStates t(root);
  t.platform().set_status(host::HeadlessLobby::Status::switching);
  t.platform().notify("on_game_connect_failed", {});
  t.run_for(20);
  EXPECT_EQ(t.flags(t.game), "falsetruefalse");
  EXPECT_EQ(t.flags(t.state.get()), "falsetruefalse");
  const auto fails = t.stand_ins.statistics.of("connect_fail");
  ASSERT_EQ(fails.size(), 2u);
}

TEST(Disconnect, StuckLoadingChecksTheNetwork) {
  TempRoot root;
  TwoStates t(root, false);
  t.platform().set_status(host::HeadlessLobby::Status::switching);
  t.run_for(3900);
  EXPECT_EQ(t.asked("check_network"), 0);
  t.run_for(200);  // the second look, 2000 ms after the first
  EXPECT_EQ(t.asked("check_network"), 1);
  t.platform().set_game_started(true);
  t.run_for(6000);
  EXPECT_EQ(t.asked("check_network"), 1);
}

}  // namespace
