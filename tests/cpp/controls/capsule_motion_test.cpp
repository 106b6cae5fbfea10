// The capsule's layout, band test, easing and drag clamp.
#include <gtest/gtest.h>

#include "controls/exit_capsule/capsule_motion.hpp"

namespace {

namespace capsule = controls::capsule;

// Sizes are in units of pixels divided by scale. For 2340 by 1080 at scale 1 the panel height is
// 1080 / 6 = 180 and the capsule width 124 / 2160 * 2340 = 134.333; hidden_y is -0.4 and shown_y
// 0.45 times that width. Portrait uses a larger share of the width, and the square case counts as
// landscape.
TEST(CapsuleMotion, LayoutOfLandscapeAndPortraitScreens) {
  struct Case {
    double w, h, scale;
    capsule::Layout want;
  } cases[] = {
      {2340, 1080, 1, {2340, 180, 134.333, -53.733, 60.45, 2104.514}},
      {1080, 2340, 1, {1080, 390, 161.739, -64.696, 72.783, 826.878}},
      {1000, 1000, 2, {500, 1000 / 12.0, 124.0 / 2160 * 500, -0.4 * 124.0 / 2160 * 500,
                        0.45 * 124.0 / 2160 * 500, 500 - 124.0 / 2160 * 500 * 1.753}},
  };
  for (const auto& c : cases) {
    const auto got = capsule::layout(c.w, c.h, c.scale);
    EXPECT_NEAR(got.panel_width, c.want.panel_width, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(got.panel_height, c.want.panel_height, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(got.capsule_width, c.want.capsule_width, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(got.hidden_y, c.want.hidden_y, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(got.shown_y, c.want.shown_y, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(got.home_x, c.want.home_x, 1e-3) << c.w << "x" << c.h;
  }
}

TEST(CapsuleMotion, TheBandIsTheTopSixthOfTheScreen) {
  const auto band = capsule::layout(2340, 1080, 0.5);
  struct Case {
    double x, y;
    bool in;
  } cases[] = {{1, 1, true}, {2339, 179, true}, {1, 180, false}, {0, 10, false}, {2340, 10, false},
               {-5, 10, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(capsule::in_band(band, 2340, 0.5, c.x, c.y), c.in) << c.x << "," << c.y;
  }
}

// Progress takes the time directly as the curve parameter, so even "linear" is not a straight
// line: at 0.25 it gives 3 * 0.0625 * 0.75 + 0.015625 = 0.15625. Names whose curves differ only in
// x therefore give equal progress.
TEST(CapsuleMotion, EasingProgressUsesOnlyTheCurvesY) {
  const auto ease = *capsule::named_easing("ease");
  const auto linear = *capsule::named_easing("linear");
  const double ts[] = {0.25, 0.5, 0.75};
  const double ease_want[] = {0.1984, 0.5375, 0.8578};
  const double linear_want[] = {0.15625, 0.5, 0.84375};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(capsule::progress(ts[i], ease), ease_want[i], 1e-4);
    EXPECT_NEAR(capsule::progress(ts[i], linear), linear_want[i], 1e-9);
    for (const char* same : {"ease_in", "ease_out"}) {
      EXPECT_NEAR(capsule::progress(ts[i], *capsule::named_easing(same)), linear_want[i], 1e-9);
    }
    EXPECT_NEAR(capsule::progress(ts[i], *capsule::named_easing("ease_in_out")), ease_want[i], 1e-4);
  }
  // An unknown name gives an empty optional, so a caller must check before dereferencing.
  EXPECT_FALSE(capsule::named_easing("bounce").has_value());
  const auto [x, y] = capsule::bezier(1, ease);
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 1);
}

TEST(CapsuleMotion, ADragStaysWithinTheBand) {
  // The drag distance is divided by the scale before it is added: 50 + 20 / 2 = 60. The next two
  // would reach 550 and -450 and are held at the limits 100 and 0.
  EXPECT_DOUBLE_EQ(capsule::dragged_x(50, 20, 2, 100), 60);
  EXPECT_DOUBLE_EQ(capsule::dragged_x(50, 1000, 2, 100), 100);
  EXPECT_DOUBLE_EQ(capsule::dragged_x(50, -1000, 2, 100), 0);
}

}  // namespace
