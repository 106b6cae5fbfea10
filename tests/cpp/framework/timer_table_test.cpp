// The frame clock and the timer table, without Lua.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/timer/timer_table.hpp"

namespace {

using framework::Timer;
using framework::TimerTable;

// Timers with callbacks, and a log of (step, name) for every run.
struct Fixture {
  struct Entry {
    std::string name;
    std::function<void(Timer&)> body;
  };

  TimerTable table;
  // Held by pointer because the table, the entries map and the tests keep addresses of timers,
  // which must survive the vector's growth.
  std::vector<std::unique_ptr<Timer>> timers;
  std::map<const Timer*, Entry> entries;
  std::vector<std::string> runs;
  int drops = 0;

  // count matters only while counted is true, so an uncounted timer may pass 0 and still repeat.
  // The period is also the delay to the first run.
  Timer& add(std::string name, std::int64_t period, bool counted = true, double count = 1,
             std::function<void(Timer&)> body = {}) {
    auto& t = *timers.emplace_back(std::make_unique<Timer>());
    t.timeout = period;
    t.counted = counted;
    t.count = count;
    entries[&t] = {std::move(name), std::move(body)};
    table.arm(t, period);
    return t;
  }

  void wake(Timer& t) {
    // The reference stays valid while the body adds timers, because inserting into a std::map does
    // not move its elements.
    auto& e = entries.at(&t);
    // Logged before the body runs, so a callback that throws still leaves its entry.
    runs.push_back(std::to_string(table.step()) + ":" + e.name);
    if (e.body) e.body(t);
  }
  void settle(Timer&) {}
  void drop(Timer&) { ++drops; }

  void advance(double ms) { table.advance(ms, *this); }

  // Empties the log as it returns it, so each check sees just the runs since the last one.
  std::vector<std::string> take_runs() { return std::exchange(runs, {}); }
};

TEST(TimerTable, FramesOfFractionalLengthStepWholeMilliseconds) {
  Fixture f;
  std::vector<std::int64_t> steps;
  f.add("tick", 1, false, 0, [&](Timer&) { steps.push_back(f.table.step()); });
  f.advance(16.7);
  // The step is the summed time rounded up: 16.7 gives 17, and 33.4 gives 34 a frame later. The
  // timer still runs once for each millisecond in between.
  EXPECT_EQ(f.table.step(), 17);
  ASSERT_EQ(steps.size(), 17u);
  EXPECT_EQ(steps.front(), 1);
  EXPECT_EQ(steps.back(), 17);
  steps.clear();
  f.advance(16.7);
  EXPECT_EQ(f.table.step(), 34);
  ASSERT_EQ(steps.size(), 17u);
  EXPECT_EQ(steps.front(), 18);
}

TEST(TimerTable, RepeatingTimerKeepsItsPeriodOverUnevenFrames) {
  Fixture f;
  // Rounding each frame by itself would reach 68 after four frames; the sum 66.8 gives 67. The
  // fraction carries over, so the due times stay at multiples of 10.
  f.add("r", 10, false);
  std::vector<std::size_t> per_frame;
  for (int i = 0; i < 6; ++i) {
    f.advance(16.7);
    per_frame.push_back(f.take_runs().size());
  }
  // Steps 17, 34, 51, 67, 84, 101: the runs at 10, 20 30, 40 50, 60, 70 80, 90 100.
  EXPECT_EQ(per_frame, (std::vector<std::size_t>{1, 2, 2, 1, 2, 2}));
  // The sum is now 109.2, which rounds up to 110 and just reaches the next run.
  f.advance(9);
  EXPECT_EQ(f.take_runs(), (std::vector<std::string>{"110:r"}));
}

TEST(TimerTable, SameMillisecondRunsInArmingOrderAndPauseBlanksTheSlot) {
  Fixture f;
  Timer* third = nullptr;
  // third is captured by reference because the timer does not exist yet; the pointer is set before
  // advance runs the callback.
  f.add("first", 5, true, 1, [&](Timer&) { f.table.pause(*third); });
  f.add("second", 5);
  third = &f.add("third", 5);
  f.advance(5);
  EXPECT_EQ(f.take_runs(), (std::vector<std::string>{"5:first", "5:second"}));
  EXPECT_TRUE(third->paused);
  EXPECT_EQ(third->pause_remaining, 5) << "paused in its own step: the full period";
  f.advance(100);
  EXPECT_TRUE(f.take_runs().empty());
  // The clock stands at 105, so the 5 ms left make the timer due at 110.
  f.table.resume(*third);
  EXPECT_EQ(third->due, 110);
  f.advance(10);
  EXPECT_EQ(f.take_runs(), (std::vector<std::string>{"110:third"}));
  EXPECT_TRUE(third->removed) << "a spent one-shot counts as removed";
}

TEST(TimerTable, PauseAndResumeKeepTheMillisecondsLeft) {
  Fixture f;
  Timer& t = f.add("t", 100, false);
  f.advance(30);
  f.table.pause(t);
  EXPECT_EQ(t.pause_remaining, 70);
  EXPECT_FALSE(t.running);
  f.table.pause(t);  // a second pause changes nothing
  EXPECT_EQ(t.pause_remaining, 70);
  f.advance(500);
  // Time spent paused does not count: the clock is at 530, and 530 + 70 gives 600.
  f.table.resume(t);
  EXPECT_EQ(t.due, 600);
  f.advance(70);
  EXPECT_EQ(f.take_runs(), (std::vector<std::string>{"600:t"}));
  EXPECT_EQ(t.due, 700) << "then the full period again";
  f.table.restart(t);  // armed: restart counts the period from now
  EXPECT_EQ(t.due, 700);
  f.advance(20);
  // At step 620 the period starts over, 620 + 100 = 720. The run planned for 700 must be gone,
  // which the single entry in the last check shows.
  f.table.restart(t);
  EXPECT_EQ(t.due, 720);
  f.advance(100);
  EXPECT_EQ(f.take_runs(), (std::vector<std::string>{"720:t"}));
}

TEST(TimerTable, CountedTimerRunsItsCountThenIsSpent) {
  struct Case {
    double count;
    std::size_t runs;
  };
  // A fractional count rounds up: 2.5 gives three runs, at 4, 8 and 12.
  for (const Case c : {Case{3, 3}, Case{1, 1}, Case{2.5, 3}}) {
    Fixture f;
    Timer& t = f.add("c", 4, true, c.count);
    f.advance(100);
    EXPECT_EQ(f.take_runs().size(), c.runs) << c.count;
    EXPECT_TRUE(t.removed);
    EXPECT_FALSE(t.running);
  }
}

TEST(TimerTable, RemovedTimerStaysInItsSlotButNeverRuns) {
  Fixture f;
  Timer& t = f.add("gone", 3, false);
  // Removal marks the timer and leaves it in its slot. The three calls that follow must not bring
  // it back, and drop is reported once, when the pass reaches the slot at 3.
  f.table.remove(t);
  f.table.pause(t);
  f.table.resume(t);
  f.table.restart(t);
  EXPECT_FALSE(t.paused);
  EXPECT_TRUE(t.running);  // still in its slot
  f.advance(10);
  EXPECT_TRUE(f.take_runs().empty());
  EXPECT_EQ(f.drops, 1);
  EXPECT_FALSE(t.running);  // its slot was cleared: no list holds it
}

TEST(TimerTable, CallbacksArmAndRemoveTimersWithinThePass) {
  Fixture f;
  Timer* victim = nullptr;
  f.add("spawner", 2, true, 1, [&](Timer&) {
    f.add("child", 1);                   // due at 3, inside this pass
    f.table.remove(*victim);             // due at 2 behind the spawner
    f.add("later", 9);                   // due at 11, next pass
  });
  victim = &f.add("victim", 2);
  f.add("self", 3, false, 0, [&](Timer& t) { f.table.remove(t); });
  f.advance(5);
  // self was armed for 3 before child was, so it runs first. It removes itself while running and
  // so is absent at 6, 9 and 12 in the next pass.
  EXPECT_EQ(f.take_runs(), (std::vector<std::string>{"2:spawner", "3:self", "3:child"}));
  f.advance(10);
  EXPECT_EQ(f.take_runs(), (std::vector<std::string>{"11:later"}));
}

TEST(TimerTable, AFailingCallbackEndsThePassAndTheNextResumesBehindIt) {
  Fixture f;
  Timer& bad = f.add("bad", 4, false, 0, [](Timer&) { throw std::runtime_error("boom"); });
  f.add("behind", 4);
  f.add("later", 6);
  // The exception passes through advance. The step stays at 4 and a position in that slot is kept,
  // so the next call knows where to go on.
  EXPECT_THROW(f.advance(10), std::runtime_error);
  EXPECT_EQ(f.take_runs(), (std::vector<std::string>{"4:bad"}));
  EXPECT_EQ(f.table.step(), 4);
  EXPECT_NE(f.table.resume_position(), 0u);
  EXPECT_TRUE(bad.removed) << "a timer whose callback raised counts as removed";
  f.table.pause(bad);
  f.table.resume(bad);
  EXPECT_FALSE(bad.running);

  // The failed pass had already taken its 10 ms, so one more makes 11. behind still runs as step
  // 4, and bad is not tried again.
  f.advance(1);
  EXPECT_EQ(f.take_runs(), (std::vector<std::string>{"4:behind", "6:later"}));
  EXPECT_EQ(f.table.step(), 11) << "the milliseconds the failed pass left are caught up";
  EXPECT_EQ(f.table.resume_position(), 0u);
}

TEST(TimerTable, LongStallCostsNothingPerIdleMillisecond) {
  Fixture f;
  f.add("far", 1'000'000'000'000, true);
  // The clock rounds up to 999'999'999'999. Armed there with a period of 1, next shares its
  // millisecond with far and runs after it.
  f.advance(999'999'999'998.5);  // a loop turn per millisecond would never end
  EXPECT_TRUE(f.take_runs().empty());
  EXPECT_EQ(f.table.step(), 999'999'999'999);
  f.add("next", 1);
  f.advance(1);
  EXPECT_EQ(f.take_runs(), (std::vector<std::string>{"1000000000000:far", "1000000000000:next"}));
}

TEST(TimerTable, RunListsAreReused) {
  Fixture f;
  for (int i = 0; i < 10; ++i) f.add("r", 1 + i % 3, false);
  f.advance(3);
  // Taken after a short warm-up. The 1600 ms that follow may raise the number of free lists by
  // three at most.
  const std::size_t kept = f.table.free_lists();
  for (int frame = 0; frame < 100; ++frame) f.advance(16);
  EXPECT_LE(f.table.free_lists(), kept + 3) << "a steady load keeps reusing the same lists";
}

TEST(TimerTable, AdvanceInsideAPassDoesNothing) {
  Fixture f;
  // Starts as true so that the false checked below can only come from the nested call. Its 50 ms
  // are dropped too: the step ends at 1.
  bool nested = true;
  f.add("n", 1, true, 1, [&](Timer&) { nested = f.table.advance(50, f); });
  f.advance(1);
  EXPECT_FALSE(nested);
  EXPECT_EQ(f.table.step(), 1);
}

}  // namespace
