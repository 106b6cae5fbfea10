// A game launched from a URL: checked with the score service first, the
// running game left and the app reloaded only for a game that exists; any
// other answer shows its message and the app keeps running.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "launch_flow.hpp"
#include "pump_until.hpp"

namespace {

using testing_support::Launch;
using testing_support::TempRoot;

// Matches any part of a captured line's text, whatever its level, so a test can pin the start of a
// message and leave the rest open.
bool logged(Launch& t, const std::string& text) {
  const auto& lines = t.logs.lines();
  return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.text.find(text) != std::string::npos; });
}

int count_of(const std::vector<std::string>& calls, const std::string& name) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

TEST(UrlLaunch, ChecksTheGameBeforeLeavingTheRunningOne) {
  // The first two rows have no answer because they are decided before the score service is asked,
  // which the asked column then checks as zero queries.
  struct Case {
    const char* what;
    const char* game;  // "" for the lobby map
    std::function<void(host::HeadlessScores&)> answer;
    const char* line;     // the deciding log line
    bool asked;           // the score service was asked
    const char* message;  // the dialog's text; nullptr: a reload instead
  } cases[] = {
      {"the lobby map", "", nullptr, "[scheme] cant launch lobby map", false, "hidden"},
      {"the same game", "Drovask", nullptr, "[scheme] playing the same one", false, "hidden"},
      {"a game that exists", "Maltrune", [](host::HeadlessScores& s) { s.answer_table({{"Maltrune", true}}); },
       "[scheme] game exists", true, nullptr},
      {"an unknown game", "Maltrune", [](host::HeadlessScores& s) { s.answer_table({{"Other", true}}); },
       "[scheme] game not exists", true, "游戏不存在"},
      {"a failed query", "Maltrune", [](host::HeadlessScores& s) { s.answer_error(503); },
       "[scheme] game fetch failed: 503", true, "获取游戏信息失败"},
      {"a timed-out query", "Maltrune", [](host::HeadlessScores& s) { s.answer_timeout(); },
       "[scheme] fetch timeout", true, "获取游戏信息超时"},
  };
  // Each row builds its own root and Launch, so log lines, queries, launch arguments and the
  // reload request of one row can't satisfy the checks of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    Launch t(root, {.args = {{"game", "Drovask"}}});
    // A launch request is held back while the lobby is logged out, so the login has to be finished
    // before the callback is made.
    ASSERT_TRUE(testing_support::frames_until(*t.driver, [&] { return t.eval("tostring(require('base.lobby').logined)") == "true"; }));
    // An empty std::function tests as false; calling one would throw std::bad_function_call.
    if (c.answer) c.answer(t.stand_ins.scores);
    t.stand_ins.scores.set_delay(50);
    // An empty name in the row is replaced by the state's own LOBBY_MAP value, so the lobby row
    // follows that global and not a copy of it.
    const std::string game = *c.game ? c.game : t.global("LOBBY_MAP");
    // Counted before the launch and subtracted later, so that leaves asked for during start-up
    // don't matter.
    const int leaves = t.asked("leave_game");
    auto outcome = t.state->callback("game_events", "on_url_launch", game);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(logged(t, "[scheme] try start game " + game));
    t.frames(200);
    EXPECT_TRUE(logged(t, c.line));
    EXPECT_EQ(t.stand_ins.scores.queries().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(t.stand_ins.scores.queries()[0].kind, 4);
      EXPECT_EQ(t.stand_ins.scores.queries()[0].game, game);
    }
    // A row expects either a reload or a text, never both; the launch arguments follow the same
    // split, with url_launch set and game replaced only for a reload.
    const bool reloads = c.message == nullptr;
    EXPECT_EQ(t.state->reload_requested(), reloads);
    EXPECT_EQ(t.asked("leave_game") - leaves, reloads ? 1 : 0) << "the game is left only when the new one exists";
    EXPECT_EQ(t.args.has("url_launch"), reloads);
    EXPECT_EQ(t.args.value("game"), reloads ? game : "Drovask");
    if (!reloads) {
      EXPECT_EQ(t.dialog(), c.message);
      // The two rows that expect "hidden" show no message, so there is no OK to press.
      if (std::string(c.message) != "hidden") t.press_ok();
      t.frames(50);
      EXPECT_EQ(count_of(t.stand_ins.app.calls(), "force_exit"), 0) << "the app keeps running";
    }
    EXPECT_EQ(t.state->escaped_errors(), 0);
  }
}

// The start-up logs in normally and the flag is then cleared by hand, which brings a fully started
// app into the waiting branch.
TEST(UrlLaunch, WaitsForTheLoginAndChecksOneFrameAfterIt) {
  TempRoot root;
  Launch t(root);
  ASSERT_TRUE(testing_support::frames_until(*t.driver, [&] { return t.eval("tostring(require('base.lobby').logined)") == "true"; }));
  t.run("require('base.lobby').logined = false");
  t.stand_ins.scores.answer_table({{"Maltrune", true}});
  auto outcome = t.state->callback("game_events", "on_url_launch", std::string("Maltrune"));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  t.frames(300);
  EXPECT_TRUE(logged(t, "[scheme] waiting for login finish"));
  EXPECT_TRUE(t.stand_ins.scores.queries().empty()) << "logged out: no query yet";
  t.run("require('base.lobby').logined = true");
  // Setting the flag sends nothing by itself; the waiting request notices it in a later frame.
  EXPECT_TRUE(t.stand_ins.scores.queries().empty());
  t.driver->frame(10);
  t.driver->frame(10);
  // Exactly one query after the long wait shows that the frames spent logged out did not pile up
  // requests.
  ASSERT_EQ(t.stand_ins.scores.queries().size(), 1u);
  t.frames(100);
  EXPECT_TRUE(t.state->reload_requested());
  EXPECT_EQ(t.args.value("game"), "Maltrune");
}

}  // namespace
