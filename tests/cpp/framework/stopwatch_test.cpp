/*
 * Feeds framework::Stopwatch fixed times and checks that a started span is added to its total
 * once, and that finish without start adds nothing.
 */
#include "framework/profiler/stopwatch.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Stopwatch, AddsRunningTimeOnceAndIgnoresFinishWithoutStart) {
  framework::Stopwatch watch;
  watch.finish(500);
  EXPECT_EQ(watch.used, 0);
  watch.start(1000);
  EXPECT_EQ(watch.elapse(1040), 40);
  watch.finish(1040);
  watch.finish(2000);
  EXPECT_EQ(watch.used, 40);
  EXPECT_EQ(watch.elapse(2000), 2000);  // after finish `last` is 0
  watch.reset(3000);
  EXPECT_EQ(watch.used, 0);
  EXPECT_FALSE(watch.finished);
  EXPECT_EQ(watch.last, 3000);
}

}  // namespace
