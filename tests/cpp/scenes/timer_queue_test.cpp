// The host's own timers without Lua: order, repetition, removal by handle.
#include "scenes/host/timer_queue.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using scenes::TimerHandle;
using scenes::TimerQueue;

struct Fired {
  std::vector<std::string> names;
  std::vector<std::int64_t> at;
};

// Over 30 ms the due times are 1 for the zero delay, 7, 14, 21 and 28 for the repeating timer, 10
// for the two armed together, and 30 for the last. The end of the advance is inclusive, or "late"
// would be absent.
TEST(HostTimerQueue, FiresByDueTimeThenArmingOrderAndRepeatsByPeriod) {
  TimerQueue q;
  std::map<std::uint32_t, std::string> names;
  auto add = [&](const std::string& name, std::int64_t delay, std::int64_t period = 0) {
    const TimerHandle h = q.add(delay, period);
    // The slot is enough as a key here, because no timer is added once the queue starts to
    // advance.
    names[h.slot] = name;
    return h;
  };
  add("late", 30);
  add("first", 10);
  add("same time, armed later", 10);
  add("every 7", 7, 7);
  add("zero delay runs after 1 ms", 0);
  Fired fired;
  q.advance(30, [&](TimerHandle h, bool) {
    fired.names.push_back(names[h.slot]);
    fired.at.push_back(q.now());
  });
  const std::vector<std::string> expected = {"zero delay runs after 1 ms", "every 7", "first",
                                             "same time, armed later", "every 7", "every 7", "every 7",
                                             "late"};
  EXPECT_EQ(fired.names, expected);
  EXPECT_EQ(q.size(), 1u);  // the repeating one
}

TEST(HostTimerQueue, RemovingTwiceOrAfterTheEndDoesNothingAndStaleHandlesNameNothing) {
  TimerQueue q;
  const TimerHandle once = q.add(5);
  const TimerHandle loop = q.add(5, 5);
  int fires = 0;
  q.advance(5, [&](TimerHandle, bool) { ++fires; });
  // Both timers are due at 5. The single one ends there, while the loop is armed again for 10.
  EXPECT_EQ(fires, 2);
  EXPECT_FALSE(q.live(once));
  EXPECT_FALSE(q.remove(once));  // ended when it fired
  EXPECT_TRUE(q.remove(loop));
  EXPECT_FALSE(q.remove(loop));
  // A new timer may take the slot; the old handle still names nothing.
  const TimerHandle reused = q.add(1);
  // Taking over a slot must not revive its old handle, so two handles with equal slots still have
  // to be told apart.
  EXPECT_EQ(reused.slot == once.slot || reused.slot == loop.slot, true);
  EXPECT_FALSE(q.live(once));
  EXPECT_FALSE(q.live(loop));
  EXPECT_TRUE(q.live(reused));
  q.advance(100, [&](TimerHandle, bool) { ++fires; });
  // The third firing is the new timer, due at 6.
  EXPECT_EQ(fires, 3);  // the removed loop never fired again
}

TEST(HostTimerQueue, ACallbackMayRemoveATimerDueLaterInTheSameAdvanceAndAddNewOnes) {
  TimerQueue q;
  const TimerHandle a = q.add(1);
  TimerHandle b = q.add(2);
  std::vector<std::uint32_t> order;
  q.advance(10, [&](TimerHandle h, bool) {
    order.push_back(h.slot);
    // The first timer fires at 1 and removes the one due at 2. The replacement counts its delay of
    // 3 from the firing time, not from the end of the advance, giving 1 + 3 = 4. Two firings in
    // all show that the removed timer stayed silent.
    if (h == a) {
      q.remove(b);
      b = q.add(3);  // due at 4, within this advance
    }
  });
  EXPECT_EQ(order.size(), 2u);
  EXPECT_EQ(q.size(), 0u);
}

TEST(HostTimerQueue, HugeDelaysAreCutAndNeverOverflow) {
  TimerQueue q;
  q.add(std::int64_t{1} << 62, std::int64_t{1} << 62);
  int fires = 0;
  q.advance(TimerQueue::kMaxMs, [&](TimerHandle, bool) { ++fires; });
  // A delay of 2^62 ms is shortened enough to come due within kMaxMs.
  EXPECT_EQ(fires, 1);
  q.advance(TimerQueue::kMaxMs, [&](TimerHandle, bool) { ++fires; });
  // After a second advance of the same length the clock still reads kMaxMs: it stops at that limit
  // instead of adding past it.
  EXPECT_EQ(q.now(), TimerQueue::kMaxMs);
}

}  // namespace
