// Where a tip goes against the screen's edges, and how its arrow follows.
#include <gtest/gtest.h>

#include "controls/tooltip/tip_placement.hpp"

namespace {

namespace tip = controls::tip;
using tip::Align;
using tip::Place;

TEST(TipPlacement, AtTheFourScreenEdgesTheTipTurnsToTheSideThatFits) {
  // Screen 1280 x 720, tip 100 x 40.
  struct Case {
    const char* what;
    tip::Box target;
    Place place;
    Align align;
    // Holds x, y, arrow_x, arrow_y and the side taken. In the first row x = 600 + 40 - 50 = 590
    // centres the tip and y = 5 + 20 + 8 = 33 leaves a gap of 8, since above y would be 5 - 40 - 8
    // = -43. The arrow is relative to the tip: 640 - 590 - 4 = 46.
    tip::Placement want;
  } cases[] = {
      {"top edge, asked above", {600, 5, 80, 20}, Place::top, Align::center, {590, 33, 46, -4, Place::bottom}},
      {"bottom edge, asked below", {600, 690, 80, 20}, Place::bottom, Align::center, {590, 642, 46, 36, Place::top}},
      {"left edge, asked left", {0, 300, 40, 40}, Place::left, Align::center, {48, 300, -4, 16, Place::right}},
      {"right edge, asked right", {1250, 300, 30, 40}, Place::right, Align::center, {1142, 300, 96, 16, Place::left}},
      {"left edge, asked above: x held at the margin, arrow at its margin",
       {0, 300, 40, 20}, Place::top, Align::center, {10, 252, tip::kArrowMargin - 4, 36, Place::top}},
      {"a y of exactly 10 does not fit", {600, 58, 80, 20}, Place::top, Align::center, {590, 86, 46, -4, Place::bottom}},
      {"align end lines up the right edges", {600, 300, 80, 20}, Place::top, Align::end, {580, 252, 56, 36, Place::top}},
      {"align start at the right edge is held 10 inside", {1240, 300, 30, 20}, Place::bottom, Align::start,
       {1170, 328, 81, -4, Place::bottom}},
  };
  for (const auto& c : cases) {
    const auto got = tip::place_tip(c.target, 1280, 720, 100, 40, c.place, c.align);
    EXPECT_EQ(got.place, c.want.place) << c.what;
    EXPECT_NEAR(got.x, c.want.x, 1e-9) << c.what;
    EXPECT_NEAR(got.y, c.want.y, 1e-9) << c.what;
    EXPECT_NEAR(got.arrow_x, c.want.arrow_x, 1e-3) << c.what;
    EXPECT_NEAR(got.arrow_y, c.want.arrow_y, 1e-3) << c.what;
  }
}

TEST(TipPlacement, FittingNeitherSideTakesTheLargerSpaceByTheTargetsCentre) {
  // Screen 1280 x 100: a 40-high tip fits neither above nor below.
  struct Case {
    // The target is 20 high. At 40 its centre is 50, exactly half the screen, and the tie goes
    // below with y = 40 + 20 + 8 = 68; at 50 the centre is 60 and the tip goes above with y = 50 -
    // 40 - 8 = 2.
    double target_y;
    Place want;
    double y;
  } cases[] = {{40, Place::bottom, 68}, {50, Place::top, 2}, {20, Place::bottom, 48}};
  for (const auto& c : cases) {
    // Both requests must end on the same side, so the side asked for does not break the tie.
    for (Place asked : {Place::top, Place::bottom}) {
      const auto got = tip::place_tip({600, c.target_y, 80, 20}, 1280, 100, 100, 40, asked, Align::center);
      EXPECT_EQ(got.place, c.want) << c.target_y;
      EXPECT_DOUBLE_EQ(got.y, c.y) << c.target_y;
    }
  }
  // Rows the same way: a 700-wide tip on a 1280-wide screen.
  EXPECT_EQ(tip::place_tip({700, 300, 20, 20}, 1280, 720, 700, 40, Place::right, Align::center).place, Place::left);
  // The centre, 630 + 10, is exactly half of 1280: a tie goes right, even when left was asked.
  EXPECT_EQ(tip::place_tip({630, 300, 20, 20}, 1280, 720, 700, 40, Place::left, Align::center).place, Place::right);
}

TEST(TipPlacement, ATipWiderThanTheScreenLiesBetweenTheSwappedBounds) {
  // The right-hand bound is 1280 - 10 - 1300 = -30, which is less than the left-hand 10.
  const auto got = tip::place_tip({600, 300, 80, 20}, 1280, 720, 1300, 40, Place::top, Align::start);
  EXPECT_DOUBLE_EQ(got.x, 10);  // tx 600 clamped into [-30, 10]
  // Centring asks for 0 + 5 - 650 = -645, which is raised to -30.
  const auto centred = tip::place_tip({0, 300, 10, 20}, 1280, 720, 1300, 40, Place::top, Align::center);
  EXPECT_DOUBLE_EQ(centred.x, -30);
}

TEST(TipPlacement, PlaceAndAlignTexts) {
  for (Place p : {Place::top, Place::bottom, Place::left, Place::right}) {
    EXPECT_EQ(tip::parse_place(tip::place_name(p)), p);
  }
  // Only the exact lower-case names parse; other text gives no value instead of a default.
  EXPECT_FALSE(tip::parse_place("").has_value());
  EXPECT_FALSE(tip::parse_place("Top").has_value());
  EXPECT_EQ(tip::parse_align("end"), Align::end);
  EXPECT_FALSE(tip::parse_align("middle").has_value());
  // The first test computes an expected arrow position from this constant (11.656 - 4 = 7.656), so
  // a changed constant would go unnoticed there and is pinned here.
  EXPECT_NEAR(tip::kArrowMargin, 11.656, 1e-9);
}

}  // namespace
