// The scroll area in the headless host: the strips show for the axes whose
// content overflows, with knobs sized by the visible fraction (20 pixels
// at least); a dragged knob scrolls the content; the strips fade in on the
// mouse or a scroll and out again.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"
#include "host/headless/scroll_rects.hpp"

namespace {

using testing_support::LibraryState;

// An area at (100, 100), 200 wide and `height` high (200 unless given),
// holding one column of `items` rows, each `item` high (30) and `width`
// wide (150). `heard` lists what its users heard of scroll changes.
constexpr const char* kArea = R"(
  Area = (require '@appui').new.scroll_rect
  function make(items, o)
    o = o or {}
    heard = {}
    local item, width = o.item or 30, o.width or 150
    local content = ui.panel{layout = {width = width, height = item * items, direction = 'col',
                                       row_self = 'start', col_self = 'start'}}
    for i = 1, items do content[i] = ui.panel{layout = {width = width, height = item}} end
    root = ui.create(Area{style = o.style, layout = {width = 200, height = o.height or 200, position = {100, 100}}, content})
    area = root.__ext
    area:connect('on_scroll_rect_changed', function(self, ...)
      heard[#heard + 1] = table.concat({...}, ' ')
    end)
    tick()
    v, h = area:get_parts('v_slider')[1], area:get_parts('h_slider')[1]
  end
  function knob(strip) return strip:get_parts('slider_knob')[1] end
  function shown(strip) return strip.ui.parent.show and strip.ui.show end
)";

struct AreaState : LibraryState {
  AreaState() { run(kArea); }

  std::string id(const std::string& control) { return eval("tostring((" + control + ").id)"); }
  host::Rect rect(const std::string& control) { return controls.rect(id(control)).value_or(host::Rect{}); }
  std::optional<host::ScrollRects::Report> scroll(double x, double y) { return rects.scroll_to(id("root"), x, y); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) driver->frame(16);
  }
  double opacity() { return std::stod(read("v.ui.parent", "opacity")); }

  host::InputInjector input{*state, controls, stand_ins.screen};
  host::ScrollRects rects{*state, controls};
};

TEST(ScrollArea, KnobSizesForShortAndLongContent) {
  struct Case {
    const char* what;
    int items;
    int height;  // of the area
    bool shown;
    double knob;  // pixels
  } cases[] = {
      {"no items", 0, 200, false, 200},
      {"short content fits", 3, 200, false, 200},
      {"a third visible", 20, 200, true, 200.0 / 3},
      {"long content: the knob keeps 20 pixels", 200, 200, true, 20},
      {"a track shorter than 20 pixels", 20, 15, false, 15},
  };
  for (const auto& c : cases) {
    AreaState t;
    t.run("make(" + std::to_string(c.items) + ", {height = " + std::to_string(c.height) + "})");
    EXPECT_EQ(t.eval("shown(v)"), "false") << c.what << ": hidden until the first scroll change";
    ASSERT_TRUE(t.scroll(0, 1).has_value()) << c.what;
    EXPECT_EQ(t.eval("shown(v)"), c.shown ? "true" : "false") << c.what;
    EXPECT_EQ(t.eval("shown(h)"), "false") << c.what << ": the content is narrower than the area";
    const auto track = t.rect("v.ui");
    const auto knob = t.rect("knob(v)");
    EXPECT_NEAR(track.height, c.height, 1e-9) << c.what;
    EXPECT_NEAR(knob.height, c.knob, 1e-9) << c.what;
    EXPECT_NEAR(knob.y + knob.height, track.y + track.height, 1e-9) << c.what << ": at the end";
    EXPECT_EQ(t.eval("#heard"), "1") << c.what;
  }
}

TEST(ScrollArea, StripsShowForTheAxesThatOverflowAndKeepOutOfTheCorner) {
  AreaState t;
  t.run("make(20)");
  t.scroll(0, 0.5);
  EXPECT_EQ(t.eval("heard[1]"), "0.0 200.0 0.0 0.5 1.0 0.33333333333333") << "the six values pass on";
  EXPECT_EQ(t.read("v.ui.parent", "layout.margin"), R"({"bottom":3,"left":3,"right":3,"top":3})");
  EXPECT_EQ(t.eval("tostring(shown(v)) .. ' ' .. tostring(shown(h))"), "true false");

  t.run("root:remove() make(20, {width = 400})");
  t.scroll(0.25, 0.5);
  EXPECT_EQ(t.eval("tostring(shown(v)) .. ' ' .. tostring(shown(h))"), "true true");
  EXPECT_EQ(t.read("v.ui.parent", "layout.margin"), R"({"bottom":11,"left":3,"right":3,"top":3})");
  EXPECT_EQ(t.read("h.ui.parent", "layout.margin"), R"({"bottom":3,"left":3,"right":11,"top":3})");
  const auto knob = t.rect("knob(h)");
  EXPECT_NEAR(knob.width, 100, 1e-9) << "half the content shows";
  EXPECT_NEAR(knob.x - t.rect("h.ui").x, 25, 1e-9) << "a quarter of the free length";
}



// A 400 pixel track of which a quarter shows: the knob is 100 pixels long
// and moves over the 300 others.
TEST(ScrollArea, DraggingAKnobScrollsTheContent) {
  AreaState t;
  t.run("make(40, {height = 400, item = 40})");
  t.scroll(0, 0.2);
  const auto knob = t.rect("knob(v)");
  ASSERT_NEAR(knob.y, 160, 1e-9);
  const int x = static_cast<int>(knob.x + knob.width / 2);
  auto drag_to = [&](int y) {
    t.input.move(x, y);
    t.run("tick()");
    return t.eval("v.value");
  };
  t.input.press(x, 210);
  EXPECT_EQ(drag_to(240), "0.3");
  EXPECT_EQ(t.read("root", "sr_normalized_position"), "[0,0.3]") << "the content follows";
  ASSERT_TRUE(t.rects.follow(t.id("root")).has_value());
  EXPECT_EQ(t.eval("heard[#heard]"), "0.0 360.0 0.0 0.3 1.0 0.25");
  EXPECT_EQ(t.eval("v.value"), "0.3") << "the host's report of the move keeps the knob where it is";
  EXPECT_EQ(drag_to(1240), "1");
  EXPECT_EQ(drag_to(-800), "0");
  EXPECT_EQ(drag_to(240), "0.3");
  t.input.release(x, 240);  // over the knob: its click ends the drag
  EXPECT_EQ(drag_to(300), "0.3");

  // A second drag of the same length as the first one's last move.
  t.input.move(x, 240);
  t.input.press(x, 240);
  EXPECT_EQ(drag_to(270), "0.4");
  t.input.release(x, 270);
  EXPECT_EQ(t.read("root", "sr_normalized_position"), "[0,0.4]");
}

TEST(ScrollArea, StripsFadeInOnAScrollAndOutHalfASecondAfterTheLast) {
  AreaState t;
  t.run("make(20)");
  t.input.move(10, 10);  // away from the area
  t.scroll(0, 0);
  t.frames(3);
  const double fading = t.opacity();
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, 1);
  t.frames(4);  // 112 ms
  EXPECT_EQ(t.opacity(), 1);
  t.frames(18);  // 400 ms: a further change starts the 500 ms again
  t.scroll(0, 0.5);
  t.frames(14);  // 624 ms after the first
  EXPECT_EQ(t.opacity(), 1);
  t.frames(25);  // 624 ms after the second
  EXPECT_EQ(t.opacity(), 0);

  // The mouse entering the area drops the pending hide; leaving hides.
  t.scroll(0, 1);
  t.frames(10);
  t.input.move(150, 150);
  t.frames(50);
  EXPECT_EQ(t.opacity(), 1);
  t.input.move(10, 10);
  t.frames(7);
  EXPECT_EQ(t.opacity(), 0);

  // Content that fits: nothing shows, and the fades still run.
  t.run("root:remove() make(3)");
  t.scroll(0, 0);
  t.frames(7);
  EXPECT_EQ(t.opacity(), 1);
  EXPECT_EQ(t.eval("tostring(shown(v)) .. ' ' .. tostring(shown(h))"), "false false");
  t.frames(32);
  EXPECT_EQ(t.opacity(), 0);
}
TEST(ScrollArea, KnobAndTrackColoursFollowThePointerAndTheTheme) {
  AreaState t;
  t.run("make(20, {style = 'color_regular_1'})");
  t.scroll(0, 0);
  const auto knob = t.rect("knob(v)");
  const int x = static_cast<int>(knob.x + knob.width / 2), y = static_cast<int>(knob.y + 10);
  auto colour = [&] { return t.read("v:get_parts('knob')[1]", "color"); };
  EXPECT_EQ(colour(), "\"#494949\"");
  EXPECT_EQ(t.read("v.ui", "color"), "\"#0E0E0E\"");
  t.input.move(x, y);
  EXPECT_EQ(colour(), "\"#589B39\"") << "hovered: the area's style";
  t.input.press(x, y);
  EXPECT_EQ(colour(), "\"#232323\"");
  t.input.release(x, y);
  EXPECT_EQ(colour(), "\"#589B39\"");
  t.input.move(10, 10);
  EXPECT_EQ(colour(), "\"#494949\"");
  t.run("light = themes.get_theme('light') light.background_color1 = '#123456' themes.change_theme('light')");
  EXPECT_EQ(t.read("v.ui", "color"), "\"#123456\"") << "at once";
  EXPECT_EQ(colour(), "\"" + t.eval("light.icon_color_secondary") + "\"");

  // Destroyed with its hide pending: nothing reaches its controls any more.
  t.run("gone = {[tostring(v.ui.id)] = true, [tostring(knob(v).id)] = true, [tostring(root.id)] = true}");
  t.run("area:destroy()");
  t.controls.clear_record();
  t.frames(40);
  t.run("themes.get_theme('dark') themes.change_theme('dark') tick()");
  for (const auto& w : t.controls.writes()) EXPECT_EQ(t.eval("gone['" + w.id + "']"), "nil") << w.property;
  EXPECT_TRUE(t.controls.calls().empty());
  EXPECT_TRUE(t.logs.texts(host::Level::error).empty());

  // A strip's destroy ends its theme subscription.
  t.run("strip = require('components.new.scroll_rect_slider'):new() strip:destroy()");
  t.run("themes.change_theme('light')");
  EXPECT_EQ(t.eval("strip._color"), "#0E0E0E");
}

}  // namespace
