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
    root = ui.create(Area{layout = {width = 200, height = o.height or 200, position = {100, 100}}, content})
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

}  // namespace
