// A slider's value inside its range and on its step grid.
#include <gtest/gtest.h>

#include "controls/slider/slider_value.hpp"

namespace {

namespace slider = controls::slider;

TEST(SliderValue, ClampsToTheRangeAndSnapsToMultiplesOfTheStepFromZero) {
  struct Case {
    double value;
    slider::Range range;
    double step;
    double want;
    double fill;
  } cases[] = {
      {37.4, {0, 100}, 1, 37, 0.37},
      {37.5, {0, 100}, 1, 38, 0.38},       // half-way goes toward the end
      {150, {0, 100}, 0, 100, 1},
      {-3, {0, 100}, 0, 0, 0},
      {0.75, {1, 0}, 0, 0.75, 0.25},        // reversed
      {1.5, {1, 0}, 0, 1, 0},
      {-1, {1, 0}, 0, 0, 1},
      {0.5, {1, 0}, 0.25, 0.5, 0.5},
      {0.2, {0.2, 0.9}, 0.5, 0, 0.2 / 0.7},  // grid from 0: outside the range
      {0.9, {0.2, 0.9}, 0.5, 1, 0.8 / 0.7},
      {42, {0, 10}, 20, 10, 1},              // a step not smaller than the width never snaps
      {3.3, {5, 5}, 1, 5, 0},                // equal ends hold their one value
      {9, {5, 5}, 0, 5, 0},
  };
  for (const auto& c : cases) {
    const double got = slider::settle(c.value, c.range, c.step);
    EXPECT_NEAR(got, c.want, 1e-9) << c.value << " in {" << c.range.start << "," << c.range.end << "}";
    EXPECT_NEAR(slider::fill(got, c.range), c.fill, 1e-9) << c.value;
  }
}

TEST(SliderValue, RangeChangesStepsAndThePointer) {
  EXPECT_TRUE(slider::keeps(50, {0, 100}));
  EXPECT_FALSE(slider::keeps(0, {0, 100}));  // on an end of an increasing range
  EXPECT_TRUE(slider::keeps(1, {1, 0}));     // on an end of a reversed one
  EXPECT_FALSE(slider::keeps(2, {1, 0}));
  EXPECT_FALSE(slider::keeps(3, {5, 5}));  // equal ends take their one value

  EXPECT_TRUE(slider::takes_step(500, {0, 1}, false));
  EXPECT_FALSE(slider::takes_step(2, {0, 1}, true));
  EXPECT_TRUE(slider::takes_step(1, {0, 1}, true));

  EXPECT_DOUBLE_EQ(slider::at_share(0.25, {1, 0}), 0.75);
  EXPECT_DOUBLE_EQ(slider::at_share(-0.5, {0, 100}), -50);
  EXPECT_DOUBLE_EQ(slider::at_share(0.7, {5, 5}), 5);
}

}  // namespace
