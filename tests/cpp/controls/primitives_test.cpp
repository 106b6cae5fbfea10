// The library's primitives read back from the headless control host: the
// round corner, the border and the viewport with their masks, the icon, the
// icon row and the loading icon's frames on the virtual clock.
#include <string>

#include "controls/library_test_state.hpp"

namespace {

using testing_support::LibraryState;

// Loaded as one chunk that sets Lua globals, so the chunks and expressions a test runs later can
// name the types and make directly. make calls the type with its argument table, creates the
// control and ticks once before handing back the root and its bind table. The name is optional;
// most cases leave it nil.
constexpr const char* kPrimitives = R"(
  RoundCorner = require 'components.basic.round_corner'
  Border = require 'components.basic.border'
  Viewport = require 'components.basic.viewport'
  Icon = require 'components.basic.icon'
  IconText = require 'components.basic.icon_text'
  Loading = require 'components.basic.loading_icon'
  function make(type, args, name)
    local root, bind = ui.create(type(args), name)
    tick()
    return root, bind
  end
)";

// The base is built before this constructor body runs, so run already has a Lua state to load the
// helpers into. Each test makes its own instance.
struct PrimitiveState : LibraryState {
  PrimitiveState() { run(kPrimitives); }
};

// The quotes belong to the expected value: read gives strings in quotes, while eval gives bare
// text. mask(4) is therefore "image/basic/radius_4.png" with its quotes.
std::string mask(int radius) { return "\"image/basic/radius_" + std::to_string(radius) + ".png\""; }

// Borders read back in the order top, bottom, left, right, so a table without bottom gives
// [6,0,6,6]. The mask is the next of the sizes 1, 4, 8 and 16 seen here that covers the largest
// side: 3 takes 4, 6 takes 8. Radius 40 stops at 16 though its border stays 40, and a radius that
// is neither number nor table counts as 0, which still takes mask 1.
TEST(Masks, RoundCornerAndViewportTakeBorderAndMaskFromTheRadius) {
  PrimitiveState t;
  struct Case {
    const char* type;
    const char* args;
    const char* border;
    int mask;
  } cases[] = {
      {"RoundCorner", "{}", "[0,0,0,0]", 1},
      {"RoundCorner", "{radius = 3}", "[3,3,3,3]", 4},
      {"RoundCorner", "{radius = {top = 6, left = 6, right = 6}}", "[6,0,6,6]", 8},
      {"RoundCorner", "{radius = 'wide'}", "[0,0,0,0]", 1},
      {"Viewport", "{radius = 40, viewport_name = 'scene'}", "[40,40,40,40]", 16},
  };
  for (const auto& c : cases) {
    t.run(std::string("r = make(") + c.type + ", " + c.args + ")");
    EXPECT_EQ(t.read("r", "border"), c.border) << c.args;
    EXPECT_EQ(t.read("r", "mask_image"), mask(c.mask)) << c.args;
  }
  // r is a Lua global that still holds the control of the last row, so the viewport has to stay
  // last in the table.
  EXPECT_EQ(t.eval("r.type"), "viewport");
  EXPECT_EQ(t.read("r", "viewport_name"), "\"scene\"");
  t.run("r = make(RoundCorner, {radius = 2, color = '#112233', opacity = 0.5, layout = {width = 30}, "
        "ui.label({name = 'a'}), ui.label({name = 'b'})})");
  EXPECT_EQ(t.read("r", "color"), "\"#112233\"");
  EXPECT_EQ(t.read("r", "opacity"), "0.5");
  EXPECT_EQ(t.read("r", "layout.width"), "30") << "the caller's layout reaches the panel";
  // One string checks both the number of children and their order.
  EXPECT_EQ(t.eval("#r.child .. r.child[1].name .. r.child[2].name"), "2ab");
  // Without quotes, none can't be mistaken for a string value.
  EXPECT_EQ(t.read("r", "image"), "none");
}

// Two nested controls make the ring: the outer one has the border colour and the inner one, its
// first child, lies inside a padding equal to the width. Each inner radius is the outer one less
// the width, with no floor at 0: top 2, right 4 and width 3 give [-1,-3,-3,1], whose largest side,
// 1, picks mask 1. With no width the outer control turns transparent and loses its mask, while the
// inner one keeps the full radius.
TEST(Masks, BorderRingFollowsTheWidth) {
  PrimitiveState t;
  struct Case {
    const char* args;
    const char* outer_color;
    const char* outer_border;
    const char* outer_mask;
    const char* inner_border;
    const char* inner_mask;
    const char* padding;
  } cases[] = {
      {"{border_width = 1, border_radius = 4, border_color = '#ff0000'}", "\"#ff0000\"", "[4,4,4,4]",
       "\"image/basic/radius_4.png\"", "[3,3,3,3]", "\"image/basic/radius_4.png\"", "1"},
      {"{border_width = 1, border_radius = 16}", "none", "[16,16,16,16]", "\"image/basic/radius_16.png\"",
       "[15,15,15,15]", "\"image/basic/radius_16.png\"", "1"},
      {"{border_radius = 4, border_color = '#ff0000'}", "\"rgba(0,0,0,0)\"", "[4,4,4,4]", "none",
       "[4,4,4,4]", "\"image/basic/radius_4.png\"", "0"},
      {"{border_width = 3, border_radius = {top = 2, right = 4}}", "none", "[2,0,0,4]",
       "\"image/basic/radius_4.png\"", "[-1,-3,-3,1]", "\"image/basic/radius_1.png\"", "3"},
  };
  for (const auto& c : cases) {
    t.run(std::string("b = make(Border, ") + c.args + ") inner = b.child[1]");
    EXPECT_EQ(t.read("b", "color"), c.outer_color) << c.args;
    EXPECT_EQ(t.read("b", "border"), c.outer_border) << c.args;
    EXPECT_EQ(t.read("b", "mask_image"), c.outer_mask) << c.args;
    EXPECT_EQ(t.read("inner", "border"), c.inner_border) << c.args;
    EXPECT_EQ(t.read("inner", "mask_image"), c.inner_mask) << c.args;
    EXPECT_EQ(t.read("b", "layout.padding"), c.padding) << c.args;
  }

  // The width changing at run time brings the ring and takes it away again.
  t.run(R"(
    b, bind = make(Border, {border_color = '#00ff00', border_radius = 4, color = '#101010',
                            bind = {border_width = 'w'}, ui.label({name = 'first'}), ui.label({name = 'second'})}, 'ring')
    inner = b.child[1]
  )");
  // The count is 2 because the inner panel takes the first place and the label the second.
  EXPECT_EQ(t.eval("#b.child .. ' ' .. b.child[2].name"), "2 first") << "only the first child is placed";
  EXPECT_EQ(t.read("inner", "color"), "\"#101010\"");
  t.run("bind.w = 2 tick()");
  EXPECT_EQ(t.read("b", "color"), "\"#00ff00\"");
  EXPECT_EQ(t.read("b", "mask_image"), mask(4));
  // Radius 4 less the new width 2 leaves 2, which also selects the inner mask.
  EXPECT_EQ(t.read("inner", "border"), "[2,2,2,2]");
  EXPECT_EQ(t.read("inner", "mask_image"), mask(2));
  t.run("bind.w = 0 tick()");
  EXPECT_EQ(t.read("b", "color"), "\"rgba(0,0,0,0)\"");
  EXPECT_EQ(t.read("b", "mask_image"), "none");
  EXPECT_EQ(t.read("inner", "border"), "[4,4,4,4]");
}

// The outer control holds the secondary layer and its first child the primary one. An image path
// fills only the primary layer and turns both colours white, ignoring the colour given. An unknown
// id gives transparent images but keeps the tints, whereas no icon at all leaves the images unset.
// An unknown size name falls back to 32, and color = false whitens the primary layer alone.
TEST(Icons, TheIconShowsTwoTintedLayersOrAnImage) {
  PrimitiveState t;
  struct Case {
    const char* args;
    const char* size;
    const char* primary_image;
    const char* secondary_image;
    const char* primary_color;
    const char* secondary_color;
  } cases[] = {
      {"{icon = 'edit', size = 'mini'}", "20", "\"image/icon/编辑-主.png\"", "\"image/icon/编辑-辅.png\"",
       "\"#797979\"", "\"#494949\""},
      {"{icon = 'image/basic/radius_4.png', color = '#123456'}", "32", "\"image/basic/radius_4.png\"",
       "\"image/transparent.png\"", "\"#ffffff\"", "\"#ffffff\""},
      {"{icon = 'nothing_like_it', size = 48}", "48", "\"image/transparent.png\"", "\"image/transparent.png\"",
       "\"#797979\"", "\"#494949\""},
      {"{icon = 'edit', size = 'huge', color = false}", "32", "\"image/icon/编辑-主.png\"",
       "\"image/icon/编辑-辅.png\"", "\"#ffffff\"", "\"#494949\""},
      {"{size = 'large'}", "64", "none", "none", "\"#797979\"", "\"#494949\""},
  };
  for (const auto& c : cases) {
    t.run(std::string("i = make(Icon, ") + c.args + ") inner = i.child[1]");
    EXPECT_EQ(t.read("i", "layout.width"), c.size) << c.args;
    EXPECT_EQ(t.read("i", "layout.height"), c.size) << c.args;
    EXPECT_EQ(t.read("inner", "image"), c.primary_image) << c.args;
    EXPECT_EQ(t.read("i", "image"), c.secondary_image) << c.args;
    EXPECT_EQ(t.read("inner", "color"), c.primary_color) << c.args;
    EXPECT_EQ(t.read("i", "color"), c.secondary_color) << c.args;
  }
  // Back from an image to an icon id: the colour props tint again.
  t.run("i, bind = make(Icon, {icon = 'image/a.png', color = '#123456', bind = {icon = 'icon'}}, 'switch') "
        "inner = i.child[1] bind.icon = 'edit' tick()");
  // The colour given at creation had no effect while the image showed, yet it must survive the
  // switch.
  EXPECT_EQ(t.read("inner", "color"), "\"#123456\"");
  EXPECT_EQ(t.read("i", "color"), "\"#494949\"");
  EXPECT_EQ(t.read("inner", "image"), "\"image/icon/编辑-主.png\"");
}

TEST(Icons, AnIconRowShowsItsIconAndTextAndReportsThePointer) {
  PrimitiveState t;
  t.run(R"(
    heard = {}
    function note(name) return function(...) heard[#heard + 1] = name .. select('#', ...) end end
    row, bind = make(IconText, {on_click = note('click'), on_mouse_enter = note('enter'),
                                bind = {text = 'caption'}}, 'row')
    frame, label = row.child[1], row.child[2]
    icon = frame.child[1]
  )");
  EXPECT_EQ(t.read("row", "layout.height"), "26");
  EXPECT_EQ(t.read("row", "layout.padding"), "{\"left\":6,\"right\":6}");
  EXPECT_EQ(t.read("frame", "image"), "\"image/icon/编辑-辅.png\"");
  EXPECT_EQ(t.read("frame", "color"), "\"#494949\"");
  EXPECT_EQ(t.read("icon", "image"), "\"image/icon/编辑-主.png\"");
  EXPECT_EQ(t.read("icon", "color"), "\"#797979\"");
  EXPECT_EQ(t.read("label", "text"), "\"默认值\"");
  // Clearing the bound value gives an empty text; the default caption seen above does not come
  // back.
  t.run("bind.caption = nil tick()");
  EXPECT_EQ(t.read("label", "text"), "\"\"");

  const std::string id = t.eval("tostring(row.id)");
  // Asserted before the handlers are called by hand below, since those direct calls would not show
  // whether the host was told to report clicks.
  ASSERT_TRUE(t.controls.reports(id, "on_click"));
  t.run("row.event.on_click(1, 2, 3) row.event.on_mouse_enter() row.event.on_mouse_leave()");
  // note appends the argument count to the name, so click0 shows that the three click arguments
  // are dropped. The leave handler can be called with no listener set and adds nothing.
  EXPECT_EQ(t.eval("table.concat(heard, ' ')"), "click0 enter0");
}

TEST(Icons, TheLoadingIconTurnsItsNinetyFramesOnTheClock) {
  PrimitiveState t;
  t.run(R"(
    spin, bind = make(Loading, {bind = {show = 'busy'}}, 'spin')
    sprites = spin.child[1]
  )");
  EXPECT_EQ(t.read("spin", "layout.width"), "64");
  EXPECT_EQ(t.read("spin", "mask_image"), mask(4));
  // busy has not been set at this point, so the icon shows by default.
  EXPECT_EQ(t.read("spin", "show"), "true");
  EXPECT_EQ(t.eval("sprites.type"), "sprites");
  EXPECT_EQ(t.read("sprites", "image"), "\"image/loading.png\"");
  EXPECT_EQ(t.read("sprites", "row_frame_count"), "16");
  EXPECT_EQ(t.read("sprites", "sprite_size"), "[64,64]");
  const std::string id = t.eval("tostring(sprites.id)");
  // Frames count from 1.
  EXPECT_EQ(t.controls.sprite_frame(id), 1);
  struct Step {
    double ms;
    // The steps add up on one clock, with 33 ms to a frame. After 32 ms frame 1 still shows and 1
    // ms more brings frame 2; 363 ms is 11 whole frames, hence 12. At 2970 ms all 90 have passed
    // and frame 1 returns, and 4455 ms is 135 frames, 45 into the second turn, hence 46.
    int frame;
  } steps[] = {{32, 1}, {1, 2}, {33 * 10, 12}, {33 * 78, 90}, {33, 1}, {33 * 45, 46}};
  for (const auto& step : steps) {
    // Time passes in slices of at most 16 ms, the last one shorter, so 33 ms runs as 16, 16 and 1
    // and the total stays exact.
    for (double left = step.ms; left > 0; left -= 16) t.driver->frame(std::min(16.0, left));
    EXPECT_EQ(t.controls.sprite_frame(id), step.frame) << step.ms;
  }
  t.run("bind.busy = false tick()");
  EXPECT_EQ(t.read("spin", "show"), "false");
  t.run("bind.busy = true tick()");
  EXPECT_EQ(t.read("spin", "show"), "true");
}

}  // namespace
