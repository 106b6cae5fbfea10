// The hand of cards: rest places, positions around the card under the
// pointer, animation steps and the order of removals.
#include "gui/p_ui/card_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace framework::p_ui::cards;

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

TEST(CardLayout, RestPlacesAlongAnArcOrInARow) {
  // One card sits in the middle, upright, whatever the shape.
  for (const double radius : {0.0, 2.0}) {
    const auto one = rest_places(1, 800, 200, {radius, 10, 0.7});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[0].x, 400);
    EXPECT_DOUBLE_EQ(one[0].y, 100);
    EXPECT_DOUBLE_EQ(one[0].rotate, 0);
  }
  EXPECT_TRUE(rest_places(0, 800, 200, {}).empty());

  // Seven cards on an arc of twice the width: the arc spans 2 asin(1/4).
  const auto arc = rest_places(7, 800, 200, {2, 10, 0.7});
  ASSERT_EQ(arc.size(), 7u);
  const double span = 2 * std::asin(0.25) * kDegrees;
  EXPECT_NEAR(span, 28.955, 1e-3);
  EXPECT_NEAR(arc[6].rotate - arc[0].rotate, span, 1e-9);
  EXPECT_NEAR(arc[1].rotate - arc[0].rotate, 4.826, 1e-3);
  EXPECT_NEAR(arc[3].rotate, 0, 1e-12);
  EXPECT_NEAR(arc[3].x, 400, 1e-9);
  EXPECT_NEAR(arc[3].y, 100, 1e-9);
  EXPECT_NEAR(arc[0].x, 400 + 1600 * std::sin(arc[0].rotate / kDegrees), 1e-9);
  EXPECT_NEAR(arc[0].y, 100 + 1600 * (1 - std::cos(arc[0].rotate / kDegrees)), 1e-9);
  EXPECT_NEAR(arc[0].x + arc[6].x, 800, 1e-9);

  // Three cards: the largest interval limits the step to 10 degrees; with
  // room for more the outer ones reach the edges, lowered by the arc.
  const auto capped = rest_places(3, 800, 200, {2, 10, 0.7});
  EXPECT_DOUBLE_EQ(capped[2].rotate, 10);
  EXPECT_NEAR(capped[0].x, 400 - 1600 * std::sin(10 / kDegrees), 1e-9);
  const auto three = rest_places(3, 800, 200, {2, 20, 0.7});
  EXPECT_NEAR(three[0].x, 0, 1e-9);
  EXPECT_NEAR(three[2].x, 800, 1e-9);
  EXPECT_NEAR(three[0].y, 100 + 1600 * (1 - std::sqrt(1 - 0.0625)), 1e-9);

  // A small radius: the arc is wider than the hand, so the step is the
  // largest interval however many cards there are.
  for (const std::size_t n : {2u, 5u, 30u}) {
    const auto wide = rest_places(n, 800, 200, {0.5, 10, 0.7});
    EXPECT_NEAR(wide[1].rotate - wide[0].rotate, 10, 1e-9) << n;
  }

  // A row: spacing of at most max_interval card widths, centred.
  const auto row = rest_places(3, 800, 200, {0, 0.5, 0.7});
  EXPECT_DOUBLE_EQ(row[0].x, 330);
  EXPECT_DOUBLE_EQ(row[1].x, 400);
  EXPECT_DOUBLE_EQ(row[2].x, 470);
  for (const auto& place : row) {
    EXPECT_DOUBLE_EQ(place.y, 100);
    EXPECT_DOUBLE_EQ(place.rotate, 0);
  }
  const auto crowded = rest_places(5, 800, 200, {0, 10, 0.7});
  EXPECT_DOUBLE_EQ(crowded[1].x - crowded[0].x, 200);  // w / (n - 1) is the smaller
}

TEST(CardLayout, TheCardUnderThePointerRisesAndPushesItsNeighbours) {
  const std::vector<Place> rest = {{0, 150, -10}, {400, 100, 0}, {800, 150, 10}, {900, 170, 12}};
  const auto still = positions(rest, std::nullopt, 140, 0.5, 0.4);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    EXPECT_DOUBLE_EQ(still[i].x, rest[i].x);
    EXPECT_DOUBLE_EQ(still[i].y, rest[i].y);
  }
  const auto lifted = positions(rest, 1, 140, 0.5, 0.4);
  EXPECT_DOUBLE_EQ(lifted[1].x, 400);
  EXPECT_DOUBLE_EQ(lifted[1].y, -0.4);  // a position, not a share of the height
  EXPECT_DOUBLE_EQ(lifted[0].x, -70);
  EXPECT_DOUBLE_EQ(lifted[0].y, 150);
  EXPECT_DOUBLE_EQ(lifted[2].x, 870);
  EXPECT_DOUBLE_EQ(lifted[3].x, 935);  // twice as far, half the push
}

TEST(CardLayout, AnimationSettlesWithinATenth) {
  struct Case {
    double from, to;
    int steps;
  };
  for (const Case c : {Case{1, 1.3, 4}, Case{10, 0, 13}, Case{1.3, 1, 4}, Case{0, 0, 1}}) {
    double value = c.from;
    int steps = 0;
    for (bool settled = false; !settled && steps < 100; ++steps) {
      const Step step = animate(value, c.to, 0.3);
      value = step.value;
      settled = step.settled;
    }
    EXPECT_EQ(steps, c.steps) << c.from << " to " << c.to;
    EXPECT_DOUBLE_EQ(value, c.to);
  }
  const Step first = animate(1, 1.3, 0.3);
  EXPECT_NEAR(first.value, 1.09, 1e-12);
  EXPECT_FALSE(first.settled);
}

TEST(CardLayout, RemovalOrder) {
  struct Case {
    std::vector<std::int64_t> given;
    std::int64_t count;
    std::vector<std::int64_t> indices, out_of_range;
  };
  const Case cases[] = {
      {{1, 2, 2, 9}, 5, {2, 1}, {9}},
      {{3, 0, -1, 3, 5}, 5, {5, 3}, {0, -1}},
      {{}, 5, {}, {}},
      {{1}, 0, {}, {1}},
  };
  for (const Case& c : cases) {
    const Removal r = removal_order(c.given, c.count);
    EXPECT_EQ(r.indices, c.indices);
    EXPECT_EQ(r.out_of_range, c.out_of_range);
  }
}

TEST(CardLayout, CardSize) {
  const CardSize size = card_size(200, {2, 10, 0.7});
  EXPECT_DOUBLE_EQ(size.width, 140);
  EXPECT_DOUBLE_EQ(size.height, 200);
}

}  // namespace
