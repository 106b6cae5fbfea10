// The slider in the headless host: presses and drags along its track set
// its value on the step grid and report it; values set from outside do not.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// A 500 x 10 slider at (100, 100); `changes` lists what on_change heard.
constexpr const char* kSlider = R"(
  Slider = require 'components.basic.slider'
  function make(args)
    changes = {}
    args.layout = {width = 500, height = 10, position = {100, 100}}
    args.on_change = function(v) changes[#changes + 1] = string.format('%g', v) end
    args.bind = {value = 'value', range = 'range', enable = 'enable'}
    root, outer = ui.create(Slider(args))
    tick()
    fill = find(root, 'slider_fill')
    track = find(root, 'slider_track')
  end
  function heard() local s = table.concat(changes, ' ') changes = {} return s end
)";

struct SliderState : LibraryState {
  SliderState() { run(kSlider); }
  std::string fill() { return read("fill", "layout.grow_width"); }
  host::InputInjector input{*state, controls, stand_ins.screen};
};

TEST(Slider, PressesAndDragsSetTheValueOnTheStepGrid) {
  SliderState t;
  t.run("make{range = {0, 100}, step = 1}");
  t.input.press(100 + 187, 105);  // 37.4 % of the track
  EXPECT_EQ(t.eval("heard()"), "37");
  EXPECT_EQ(t.fill(), "0.37");
  t.input.move(100 + 186, 105);  // the same step
  EXPECT_EQ(t.eval("heard()"), "");
  t.input.move(900, 300);  // past the end, far off the track
  t.input.move(20, 300);   // before the start
  EXPECT_EQ(t.eval("heard()"), "100 0");
  t.input.release(20, 300);  // no click on the track: still pressed
  t.input.move(100 + 125, 300);
  EXPECT_EQ(t.eval("heard()"), "25");
  t.input.click(100 + 50, 105);  // the track's click ends the press
  EXPECT_EQ(t.eval("heard()"), "10");
  t.input.move(100 + 400, 105);
  EXPECT_EQ(t.eval("heard()"), "") << "moves after the click change nothing";
}

TEST(Slider, ReversedAndOffGridRangesAndValuesFromOutside) {
  SliderState t;
  t.run("make{range = {1, 0}}");
  t.input.click(100 + 125, 105);
  EXPECT_EQ(t.eval("heard()"), "0.75");
  EXPECT_EQ(t.fill(), "0.25");

  t.run("root:remove() make{range = {0.2, 0.9}, step = 0.5}");
  EXPECT_NEAR(std::stod(t.fill()), 0.2 / 0.7, 1e-9) << "0 lies on the grid, outside the range";
  t.input.click(100, 105);  // the start snaps to 0 again: no change
  t.input.click(599, 105);
  EXPECT_EQ(t.eval("heard()"), "1") << "the grid counts from 0, not from the range's start";
  EXPECT_NEAR(std::stod(t.fill()), 0.8 / 0.7, 1e-9);

  t.run("root:remove() make{range = {0, 100}}");
  t.run("outer.value = 150");
  EXPECT_EQ(t.fill(), "1");
  EXPECT_EQ(t.eval("heard()"), "") << "values from outside are not reported";
  t.run("outer.range = {0, 200}");  // 100 lies inside: only the fill follows
  EXPECT_EQ(t.fill(), "0.5");
  t.run("outer.enable = false");
  t.input.click(100 + 10, 105);
  EXPECT_EQ(t.eval("heard()"), "");
  EXPECT_EQ(t.fill(), "0.5");
}

TEST(Slider, ARangeWithEqualEndsHoldsItsOneValue) {
  SliderState t;
  t.run("make{range = {5, 5}, step = 1}");
  EXPECT_EQ(t.fill(), "0");
  t.input.press(100 + 300, 105);
  t.input.move(100 + 10, 105);
  t.input.release(100 + 10, 105);
  EXPECT_EQ(t.eval("heard()"), "");
  EXPECT_EQ(t.fill(), "0");
  t.run("outer.value = 9");
  EXPECT_EQ(t.fill(), "0");
}

TEST(Slider, BarsAreRoundedAndTheHandleIsADisc) {
  SliderState t;
  t.run("make{}");
  // Radius 16 on a slider 10 high: the host rounds each of them through the
  // nine-slice border and the mask image of that radius.
  for (const char* control : {"find(root, 'slider_bg')", "fill", "find(root, 'slider_handle')",
                              "find(root, 'slider_handle').child[1]"}) {
    EXPECT_EQ(t.read(control, "border"), "[16,16,16,16]") << control;
    EXPECT_EQ(t.read(control, "mask_image"), "\"image/basic/radius_16.png\"") << control;
  }
  EXPECT_EQ(t.eval("find(root, 'slider_handle').corner_radius"), "nil") << "no property a panel lacks";
}

}  // namespace
