// The frame callbacks the timer module stores for the host.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// Virtual frames drive the callbacks that the started state has stored for the host, and counters,
// log lines and script globals show what each frame did. Script errors must end in the guards
// instead of reaching the host. Two states side by side prove that clocks and timers are not
// shared.
TEST(Frame, EachFrameCountsTheGuardedTimerPassAndUiTick) {
  TestState state;
  state.start_up();
  for (const char* name : {"on_update", "on_post_update", "on_tick", "on_server_clock"}) {
    // rawget bypasses metatables, so only a callback stored in the table itself counts.
    EXPECT_EQ(state.eval(std::string("type(rawget(game_events, '") + name + "'))"), "function");
  }
  const auto count = [&] { return std::stoi(state.eval("base.callback_info().callback")); };
  const int before = count();
  EXPECT_EQ(state.eval("type(rawget(game_events, 'on_ui_tick'))"), "function");
  state.driver->frame(16);
  EXPECT_EQ(count() - before, 2) << "on_tick and the UI tick";
  state.driver->frame(16);
  EXPECT_EQ(count() - before, 4);
}

TEST(Frame, ErrorsOfTheTimerPassAndTheNextFramePassReachTheHostGuards) {
  TestState state;
  state.start_up();
  // The 1 ms wait falls due in the first 16 ms frame, the other callback in the second.
  state.run(R"(
    base.wait(1, function() error('in timer', 0) end)
    base.next(function() error('in next', 0) end)
  )");
  state.logs.clear();
  EXPECT_TRUE(state.driver->frame(16).empty()) << "nothing escapes to the host";
  ASSERT_EQ(state.lines(host::Level::error).size(), 2u);
  EXPECT_EQ(state.lines(host::Level::error)[0], "in timer");
  state.logs.clear();
  EXPECT_TRUE(state.driver->frame(16).empty());
  const auto errors = state.lines(host::Level::error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "in next");
  EXPECT_EQ(state.state->escaped_errors(), 0);
}

TEST(Frame, EveryStateKeepsItsOwnClockAndTimers) {
  TestState a;
  TestState b;
  a.start_up();
  b.start_up();
  a.run("ran = 0; base.loop(10, function() ran = ran + 1 end)");
  b.run("ran = 0; base.loop(10, function() ran = ran + 1 end)");
  // One long frame catches up on missed periods: 100 / 10 gives 10 runs, 30 / 10 gives 3.
  a.driver->frame(100);
  b.driver->frame(30);
  EXPECT_EQ(a.eval("base.clock()"), "100");
  EXPECT_EQ(b.eval("base.clock()"), "30");
  EXPECT_EQ(a.eval("ran"), "10");
  EXPECT_EQ(b.eval("ran"), "3");
}

}  // namespace
