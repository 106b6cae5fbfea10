// Points and positions through the host's world: conversions both ways and
// the ground collision test, on the headless flat world.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

TEST(Geometry, PointsAndPositionsConvertThroughTheHostView) {
  TestState state;
  state.stand_ins.game.set_view({.screen_width = 800, .screen_height = 600, .camera_x = 100,
                                 .camera_y = 50, .scale = 2});
  state.start_up();
  // The camera point (100, 50) maps to the screen centre (400, 300). Here x is 400 + 10 * 2 = 420,
  // while y runs downwards and height lifts the point: 300 - 10 * 2 - 5 * 2 = 270.
  EXPECT_EQ(state.eval("tostring(base.point(110, 60, 5):get_position())"),
            "{position|(420, 270)}");
  // A position carries no height, so the way back gives z = 0, and y = 50 + (300 - 280) / 2 = 60.
  EXPECT_EQ(state.eval("tostring(base.position(420, 280):get_point())"),
            "{point|(110.000000, 60.000000, 0.000000)}");
  EXPECT_EQ(state.eval("tostring(base.point(100.25, 50):get_position())"),
            "{position|(400.5, 300)}");
}

TEST(Geometry, IsBlockAsksTheHostAboutTheGroundPoint) {
  TestState state;
  state.stand_ins.game.block(0, 0, 10, 10);
  state.start_up();
  // The block's edges count as blocked, as (10, 0) shows, and height plays no part. The sum in the
  // last case is (6, 6, 0).
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"base.point(5, 5)", "true"},        {"base.point(10, 0, 99)", "true"},
      {"base.point(10.5, 5)", "false"},    {"base.point(-1, 5)", "false"},
      {"base.point(5, 5) + {1, 1, 0}", "true"},
  };
  for (const auto& [point, blocked] : cases) {
    EXPECT_EQ(state.eval("(" + point + "):is_block()"), blocked) << point;
  }
}

}  // namespace
