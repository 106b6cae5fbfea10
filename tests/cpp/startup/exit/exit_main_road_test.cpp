// The exit path at the end of the main road: the lobby map's game state
// made by the process, its exit capsule clicked, and the startup state's
// return to the lobby map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "../launch_flow.hpp"
#include "../served_packages.hpp"
#include "host/headless/input_injector.hpp"
#include "pump_until.hpp"

namespace {

using testing_support::eval_in;
using testing_support::Launch;
using testing_support::Served;
using testing_support::TempRoot;

bool until(Launch& t, const std::function<bool()>& done) {
  return testing_support::frames_until(*t.driver, done, std::chrono::seconds(30));
}

TEST(ExitPath, TheCapsuleOfTheGameOnTheMainRoadReturnsToTheLobbyMap) {
  TempRoot root;
  Served served(root, {"lobby", "global_default"}, {{"lobby", "LOBBY_MAP_RUNNING = true\n"}});
  Launch t(root, served.options());
  t.make_game_states();
  ASSERT_TRUE(until(t, [&] { return t.page("login_show") == "true"; }));
  t.click("guest_click");
  ASSERT_TRUE(until(t, [&] { return t.flags().login_success && t.lobby().count("can_reconnect") > 0; }));
  t.frames(20);
  t.click("on_start_game");
  ASSERT_TRUE(until(t, [&] { return !t.games.empty() || !t.game_errors.empty(); }));
  ASSERT_TRUE(t.game_errors.empty()) << t.game_errors.front();
  host::ScriptState& game = *t.games.front();
  ASSERT_EQ(t.global("CURRENT_MAP"), "lobby");

  // The lobby is the app, and its game "lobby" is being played.
  t.lobby().set_lobby_map("app");
  t.lobby().set_status(host::HeadlessLobby::Status::game);
  auto both_frames = [&](double ms) {
    for (double at = 0; at < ms; at += 10) {
      t.driver->frame(10);
      for (const char* name : {"on_update", "on_post_update"}) game.callback("game_events", name, 0.01);
    }
  };
  ASSERT_TRUE(game.run_string(R"(
    cap_root = base.game:event_dispatch('获取-退出胶囊')
    function center()
      local x, y, w, h = cap_root.child[1]:rect()
      return math.floor(x + w / 2) .. ' ' .. math.floor(y + h / 2)
    end
  )").ok);
  ASSERT_EQ(eval_in(game.lua(), "cap_root ~= nil"), "true");
  both_frames(300);  // the capsule slides down
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(eval_in(game.lua(), "center()").c_str(), "%d %d", &x, &y), 2);
  host::InputInjector input{game, host::controls_of(game), t.stand_ins.screen};
  input.click(x, y);
  both_frames(50);
  ASSERT_EQ(t.dialog(), "确认退出游戏，回到大厅？");
  t.press_ok();
  both_frames(50);
  EXPECT_EQ(t.lobby().count("cancel_reconnect"), 1);
  EXPECT_EQ(t.lobby().count("return_to_lobby"), 1);
  EXPECT_EQ(t.stand_ins.app.exits(), 0);
  const auto& calls = t.stand_ins.app.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "set_screen_size 414 897 window"), calls.end());
}

}  // namespace
