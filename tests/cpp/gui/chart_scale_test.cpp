// The line chart's range search, label stride and tick texts.
#include "gui/p_ui/chart_scale.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using framework::p_ui::chart::beautify_step_range;
using framework::p_ui::chart::label_stride;
using framework::p_ui::chart::Range;
using framework::p_ui::chart::tick_count;
using framework::p_ui::chart::tick_text;

// The count is an upper limit on ticks, both ends included, and the smallest round step that keeps
// to it wins. For -2 to 20 with 6, a step of 5 gives -5, 0, 5, 10, 15, 20, which is exactly six
// ticks; a step of 2 would need twelve.
TEST(ChartScale, RangeSearchPicksRoundTicks) {
  struct Case {
    double min, max;
    long count;
    Range want;
  };
  const Case cases[] = {
      {0, 3, 6, {0, 3, 1}},
      {-2, 20, 6, {-5, 20, 5}},
      {3, 17, 6, {0, 20, 5}},
      {10, 11, 6, {10, 11, 0.2}},
      {11, 18, 6, {10, 18, 2}},
      {0, 100, 6, {0, 100, 20}},
      {-120, 130, 11, {-150, 150, 50}},
      {2, 75, 5, {0, 80, 20}},
      // Each step size starts from where the previous one left the ends.
      {5.5, 30, 6, {0, 30, 10}},
      {0.001, 0.002, 6, {0, 0.6, 0.2}},
      {1.5, 2.5, 10, {1.4, 2.6, 0.2}},
      {0, 20, 6, {0, 20, 5}},
  };
  for (const Case& c : cases) {
    const Range got = beautify_step_range(c.min, c.max, c.count);
    SCOPED_TRACE(testing::Message() << c.min << " to " << c.max << " count " << c.count);
    // Steps such as 0.2 have no exact double, so the ends are compared with a small tolerance.
    EXPECT_NEAR(got.low, c.want.low, 1e-9);
    EXPECT_NEAR(got.high, c.want.high, 1e-9);
    EXPECT_NEAR(got.step, c.want.step, 1e-9);
  }
}

TEST(ChartScale, RangeSearchAlwaysEnds) {
  // Equal values, counts too small to satisfy and non-finite input must
  // still give an answer (the chart divides by high - low).
  const Range equal = beautify_step_range(7, 7, 6);
  EXPECT_LT(equal.low, 7.0 + 1e-9);
  EXPECT_GT(equal.high, equal.low);
  EXPECT_GT(equal.step, 0);
  const Range fraction = beautify_step_range(5.5, 5.5, 6);
  EXPECT_GT(fraction.high, fraction.low);
  // With so few ticks allowed only finite results are required here; the search must give up
  // rather than loop on a limit it cannot meet.
  for (const long count : {-3L, 0L, 1L, 2L}) {
    const Range r = beautify_step_range(-3, 4, count);
    EXPECT_TRUE(std::isfinite(r.low) && std::isfinite(r.high) && std::isfinite(r.step));
  }
  // A NaN end must come out as a range with no ticks, so that a loop over the ticks draws nothing.
  const Range bad = beautify_step_range(NAN, 3, 6);
  EXPECT_EQ(tick_count(bad), 0);
}

TEST(ChartScale, LargeValuesGiveNoMoreTicksThanAsked) {
  struct Case {
    double min, max;
    long count;
  };
  const Case cases[] = {
      {0, 1e46, 6}, {0, 1e300, 6}, {-1e300, 1e300, 6}, {5, 1.7e308, 6},
      {-3, 4, 2},   {-3, 4, 1},    {1e-300, 2e-300, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " to " << c.max << " count " << c.count);
    const Range r = beautify_step_range(c.min, c.max, c.count);
    EXPECT_TRUE(std::isfinite(r.low) && std::isfinite(r.high) && std::isfinite(r.step));
    // The ends are compared without tolerance: a range that misses the data by one rounding error
    // would put a point outside the chart.
    EXPECT_LE(r.low, c.min);
    EXPECT_GE(r.high, c.max);
    EXPECT_GE(tick_count(r), 2);
    // Two ticks are the floor because a range has two ends, so a count of 1 may still yield 2.
    EXPECT_LE(tick_count(r), std::max(c.count, 2L));
  }
  // Wider than the largest double: no ticks rather than infinite ones.
  EXPECT_EQ(tick_count(beautify_step_range(-1.7e308, 1.7e308, 6)), 0);
  // A range read back from a script's record is bounded too.
  EXPECT_EQ(tick_count({0, 1e300, 1}), framework::p_ui::chart::kMaxTicks);
  // A step that is NaN or negative never leads from low to high, so the answer is zero ticks.
  EXPECT_EQ(tick_count({0, 1, NAN}), 0);
  EXPECT_EQ(tick_count({0, 1, -1}), 0);
}

// A tick sits on both ends, hence one more tick than steps: 0 to 20 by 5 is 20 / 5 + 1 = 5. For
// 1.4 to 2.6 by 0.2 the quotient is subject to rounding, and the seventh tick must not be lost to
// it.
TEST(ChartScale, TicksAndTheirTexts) {
  EXPECT_EQ(tick_count({0, 20, 5}), 5);
  EXPECT_EQ(tick_count({10, 11, 0.2}), 6);
  EXPECT_EQ(tick_count({1.4, 2.6, 0.2}), 7);
  EXPECT_EQ(tick_count({0, 0, 0}), 0);

  const Range r = beautify_step_range(10, 11, 6);
  std::vector<std::string> texts;
  for (long j = 0; j < tick_count(r); ++j) texts.push_back(tick_text(r.low + j * r.step));
  EXPECT_EQ(texts, (std::vector<std::string>{"10", "10.2", "10.4", "10.6", "10.8", "11"}));
  // This is what 3 * 0.2 gives in doubles; the text must hide the rounding tail.
  EXPECT_EQ(tick_text(0.6000000000000001), "0.6");
  EXPECT_EQ(tick_text(-5), "-5");
  // Negative zero compares equal to 0 but would print with a minus sign if formatted as it is.
  EXPECT_EQ(tick_text(-0.0), "0");
  EXPECT_EQ(tick_text(1.4 + 6 * 0.2), "2.6");
}

// The step is (rows - 1) / max_count + 1 in whole numbers. For 17 rows and 6 labels that is 16 / 6
// + 1 = 3, which labels rows 0, 3, 6, 9, 12 and 15. A limit of 0 counts as 1, and no rows give no
// labels but still a step of 1, so that the step can be used as a divisor or loop increment.
TEST(ChartScale, LabelStride) {
  struct Case {
    std::int64_t rows, max_count, step, count;
  };
  const Case cases[] = {
      {17, 6, 3, 6}, {7, 6, 2, 4}, {6, 6, 1, 6}, {1, 6, 1, 1}, {0, 6, 1, 0}, {5, 0, 5, 1},
      // A claimed length of 2^62 is answered at once.
      {std::int64_t{1} << 62, 6, ((std::int64_t{1} << 62) - 1) / 6 + 1, 6},
      {std::int64_t{1} << 62, 1, std::int64_t{1} << 62, 1},
  };
  for (const Case& c : cases) {
    const auto got = label_stride(c.rows, c.max_count);
    EXPECT_EQ(got.step, c.step) << c.rows << " rows";
    EXPECT_EQ(got.count, c.count) << c.rows << " rows";
  }
}

TEST(ChartScale, FrameAndUnits) {
  using namespace framework::p_ui::chart;
  // The y axis grows downwards, so the origin is at the lower left: 300 - 40 = 260. The default
  // insets leave 60 on the right and 30 at the top.
  const Frame f = frame_of(600, 300, Insets{});
  EXPECT_DOUBLE_EQ(f.origin_x, 50);
  EXPECT_DOUBLE_EQ(f.origin_y, 260);
  EXPECT_DOUBLE_EQ(f.x_length, 490);
  EXPECT_DOUBLE_EQ(f.y_length, 230);
  // The last row and the top tick stay 10 short of the arrows.
  EXPECT_DOUBLE_EQ(x_unit(490, 5), 120);
  // Pixels per unit of value, not per tick: (230 - 10) / (20 - 0) = 11. Along x the unit is per
  // gap between rows, (490 - 10) / 4 = 120.
  EXPECT_DOUBLE_EQ(y_unit(230, {0, 20, 5}), 11);
  // One row or none has no gap to divide by, so the unit is 0 rather than infinite.
  EXPECT_DOUBLE_EQ(x_unit(490, 1), 0);
  EXPECT_DOUBLE_EQ(x_unit(490, 0), 0);
  EXPECT_DOUBLE_EQ(y_unit(230, {0, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(label_width(490, 6), 88);
  EXPECT_DOUBLE_EQ(label_width(490, 1), 480);
  struct Case {
    double value;
    std::int64_t want;
  };
  // Halves go towards positive infinity, so -1.5 becomes -1 where std::round would give -2. NaN is
  // mapped to 0, because converting it to an integer is undefined in C++.
  for (const Case c : {Case{1.5, 2}, Case{-1.5, -1}, Case{2.49, 2}, Case{-0.5, 0}, Case{NAN, 0}}) {
    EXPECT_EQ(round_half_up(c.value), c.want) << c.value;
  }
}

}  // namespace
