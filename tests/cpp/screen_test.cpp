// The screen facade: insets per build, the load-time size, resolution
// requests, and what the module does through the host's screen.
#include <cmath>

#include "framework/screen/screen.hpp"
#include "test_state.hpp"

namespace {

using framework::screen::LoadSize;
using framework::screen::MiniGameArea;
using testing_support::TestState;

// Checks the four edges one by one with EXPECT, so a failing row reports each wrong edge and the
// loop goes on to the next row. The label is the only thing that tells the rows apart in the
// output.
void expect_insets(const host::Insets& got, const host::Insets& want, const char* label) {
  EXPECT_DOUBLE_EQ(got.left, want.left) << label;
  EXPECT_DOUBLE_EQ(got.top, want.top) << label;
  EXPECT_DOUBLE_EQ(got.right, want.right) << label;
  EXPECT_DOUBLE_EQ(got.bottom, want.bottom) << label;
}

TEST(ScreenCore, OnlyTheTwoLandscapeNamesAreLandscape) {
  for (const char* name : {"LandscapeRight", "LandscapeLeft"}) {
    EXPECT_TRUE(framework::screen::is_landscape(name)) << name;
  }
  // The match is exact: "landscapeleft" differs from an accepted name only in its capitals and
  // still counts as not landscape, as does "Unknown".
  for (const char* name : {"Portrait", "PortraitUpsideDown", "Unknown", "landscapeleft", ""}) {
    EXPECT_FALSE(framework::screen::is_landscape(name)) << name;
  }
}

TEST(ScreenCore, LoadSizeIsLongSideThenShortSide) {
  const LoadSize wide = framework::screen::load_size({2340, 1080});
  const LoadSize tall = framework::screen::load_size({1080, 2340});
  EXPECT_EQ(wide.long_side, 2340);
  EXPECT_EQ(wide.short_side, 1080);
  EXPECT_EQ(tall.long_side, 2340);
  EXPECT_EQ(tall.short_side, 1080);
}

TEST(ScreenCore, PhoneInsetsScaleFromTheLoadTimeSideToTheCurrentHeight) {
  struct Case {
    const char* label;
    LoadSize load;
    const char* orientation;
    double height;
    host::Insets device;
    host::Insets want;
  };
  // The scale is the current height divided by the reference side. In the first row it is 720 /
  // 1080, so 132 becomes 88 and 63 becomes 42; in portrait it is 1170 / 2340, which halves each
  // inset. In the last row 333 / 1000 gives 3.33, 0.333 and 0.999, which round up to 4, 1 and 1,
  // while 0 stays 0.
  const Case cases[] = {
      // Landscape: the reference is the short side.
      {"landscape", {2340, 1080}, "LandscapeRight", 720, {132, 0, 132, 63}, {88, 0, 88, 42}},
      {"landscape left", {2340, 1080}, "LandscapeLeft", 1080, {132, 0, 132, 63}, {132, 0, 132, 63}},
      // Portrait and unknown: the reference is the long side.
      {"portrait", {2340, 1080}, "Portrait", 1170, {0, 100, 0, 50}, {0, 50, 0, 25}},
      {"unknown", {2340, 1080}, "Unknown", 1170, {0, 100, 0, 50}, {0, 50, 0, 25}},
      // Fractions round up.
      {"round up", {2000, 1000}, "LandscapeLeft", 333, {10, 1, 3, 0}, {4, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    expect_insets(framework::screen::phone_insets(c.load, c.orientation, c.height, c.device),
                  c.want, c.label);
  }
}

TEST(ScreenCore, MiniGameInsetsMeasureEachEdgeFromTheWindowsEdge) {
  struct Case {
    const char* label;
    MiniGameArea area;
    host::Insets want;
  };
  // An area is the pixel ratio, the safe area's left, top, right and bottom, then the window's
  // width and height. Left and top are multiplied by the ratio, and right and bottom are first
  // taken from the window's size: (375 - 341) * 2 = 68. Without a window size that distance is
  // unknown, so those two edges are 0.
  const Case cases[] = {
      // A notch at the top only: right and bottom stay 0.
      {"top notch", {3, 0, 44, 375, 812, 375, 812}, {0, 132, 0, 0}},
      // A notch on the left and a home bar at the bottom, not mirrored.
      {"left and bottom", {2, 44, 0, 812, 341, 812, 375}, {88, 0, 0, 68}},
      {"fractional ratio", {2.5, 10, 0, 790, 400, 800, 400}, {25, 0, 25, 0}},
      {"no window size", {2, 10, 20, 800, 400, {}, {}}, {20, 40, 0, 0}},
  };
  for (const Case& c : cases) {
    expect_insets(framework::screen::mini_game_insets(c.area), c.want, c.label);
  }
}

TEST(ScreenCore, ResolutionRequestRoundsDownAndPicksTheTarget) {
  // 1280.7 shows that the size is cut down and not rounded to the nearest, which would give 1281.
  // The first argument alone decides logic_view.
  const auto phone = framework::screen::resolution_request(true, 1280.7, 720.2);
  EXPECT_TRUE(phone.logic_view);
  EXPECT_EQ(phone.width, 1280);
  EXPECT_EQ(phone.height, 720);
  const auto desktop = framework::screen::resolution_request(false, 1920, 1080.99);
  EXPECT_FALSE(desktop.logic_view);
  EXPECT_EQ(desktop.width, 1920);
  EXPECT_EQ(desktop.height, 1080);
}

struct ScreenTest : ::testing::Test {
  ScreenTest() {
    // The size has to be in place before start_up, so that the state starts with it; a test that
    // sets another size afterwards changes the host under a running state.
    state.stand_ins.screen.size = {1920, 1080};
    state.start_up();
    state.logs.clear();
  }
  host::MemoryScreen& screen() { return state.stand_ins.screen; }
  TestState state;
};

// The values are changed after start-up, so the getters must ask the host at each call and not
// return what they saw when the module loaded. The strings also fix the Lua number types: whole
// numbers for the resolution, a float for the bangs height.
TEST_F(ScreenTest, ReadsTheHostsScreen) {
  screen().orientation_name = "Portrait";
  screen().size = {720, 1280};
  screen().bangs = 44;
  EXPECT_EQ(state.eval("base.screen:get_orientation()"), "Portrait");
  EXPECT_EQ(state.eval("table.concat({base.screen:get_resolution()}, 'x')"), "720x1280");
  EXPECT_EQ(state.eval("base.screen:get_bangs_height()"), "44.0");
}

// Sets false before true, so that neither check can pass merely because of the cursor's initial
// state: the second one starts from a hidden cursor.
TEST_F(ScreenTest, CursorVisibility) {
  state.run("base.screen:set_cursor_visible(false)");
  EXPECT_FALSE(screen().cursor_visible);
  state.run("base.screen:set_cursor_visible(true)");
  EXPECT_TRUE(screen().cursor_visible);
}

}  // namespace
