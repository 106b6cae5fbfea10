// Where option lists and sub lists go on a 400 x 300 root.
#include "controls/select/list_placement.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using controls::select::Box;
using controls::select::place_list;
using controls::select::place_sub_list;

// Turns the result into a vector, so that one comparison covers all three numbers and a failure
// prints them.
std::vector<double> spot(const controls::select::Spot& s) { return {s.x, s.top, s.height}; }

// Lists keep 10 from the root's edges. A list of 100 under a target ending at 190 reaches 290 and
// just fits. When neither side fits, the height is cut to the room: 290 - 130 = 160 below, or 160
// - 10 = 150 above. With a known width x is held inside too: 400 - 10 - 80 = 310.
TEST(ListPlacement, BelowAboveOrTheSideWithMoreRoom) {
  struct Case {
    const char* name;
    Box target;
    double wanted;
    std::optional<double> own_w;
    std::vector<double> expected;  // x, top, height
  };
  const Case cases[] = {
      {"fits below", {50, 20, 100, 30}, 100, {}, {50, 50, 100}},
      {"just fits below", {50, 160, 100, 30}, 100, {}, {50, 190, 100}},
      {"fits above", {50, 200, 100, 30}, 100, {}, {50, 100, 100}},
      {"neither: more room below scrolls below", {50, 100, 100, 30}, 400, {}, {50, 130, 160}},
      {"neither: below within 10 of above still below", {50, 140, 100, 30}, 400, {}, {50, 170, 120}},
      {"neither: more room above scrolls above", {50, 160, 100, 30}, 400, {}, {50, 10, 150}},
      {"width unknown: no clamp", {-20, 20, 100, 30}, 100, {}, {-20, 50, 100}},
      {"left edge", {4, 20, 100, 30}, 100, 80.0, {10, 50, 100}},
      {"right edge", {350, 20, 40, 30}, 100, 80.0, {310, 50, 100}},
      {"inside", {100, 20, 40, 30}, 100, 80.0, {100, 50, 100}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spot(place_list(c.target, 400, 300, c.wanted, c.own_w)), c.expected) << c.name;
  }
}

// The list starts level with its row: row 2 of height 24 gives 50 + 24 = 74. If it would run past
// the margin, its bottom goes to the row's end: 200 + 3 * 24 - 60 = 212.
TEST(ListPlacement, SubListsBesideTheirParentRow) {
  struct Case {
    const char* name;
    Box parent;
    double wanted, row;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"level with row 2, on the right", {100, 50, 100, 200}, 60, 2, {200, 74, 60}},
      {"no room below: bottom at row's end", {100, 200, 100, 90}, 60, 3, {200, 212, 60}},
      {"no room on the right: left", {200, 50, 100, 200}, 60, 1, {100, 50, 60}},
      {"left of the margin", {5, 50, 100, 200}, 60, 1, {10, 50, 60}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spot(place_sub_list(c.parent, 400, 300, c.wanted, c.row, 24)), c.expected) << c.name;
  }
}

}  // namespace
