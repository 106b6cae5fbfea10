// The slider rows: the label shows the value with two decimals, the
// label's share of the row, and props passed on to the slider.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// `make(Row, args)` creates a 500 x 10 row at (100, 100); `heard()` gives
// what on_change heard.
constexpr const char* kRows = R"(
  LabelSlider = require 'components.basic.label_slider'
  IconSlider = require 'components.basic.icon_slider'
  function make(Row, args)
    changes = {}
    args.layout = {width = 500, height = 10, position = {100, 100}}
    args.on_change = function(v) changes[#changes + 1] = string.format('%g', v) end
    root, outer = ui.create(Row(args))
    tick()
    label = find(root, 'slider_label')
    slider = find(root, 'slider')
  end
  function heard() local s = table.concat(changes, '; ') changes = {} return s end
)";

// Defines `make` and `heard` before the test's own code runs. `make` leaves the row, its label and
// its slider in globals, which the tests read and click by position.
struct RowState : LibraryState {
  RowState() { run(kRows); }
  host::InputInjector input{*state, controls, stand_ins.screen};
};

TEST(LabelSlider, TheLabelShowsTheValueWithTwoDecimals) {
  RowState t;
  t.run("make(LabelSlider, {range = {0, 10}, step = 0.5})");
  EXPECT_EQ(t.read("label", "text"), "\"0.00\"") << "no value given: 0";
  EXPECT_EQ(t.read("label", "font.align"), "\"right\"");
  t.run("x, y, w = slider:rect()");
  // 43% of the range 0 to 10 is 4.3, which the step of 0.5 brings to 4.5. Flooring gives whole
  // pixels for the click.
  const int x = std::stoi(t.eval("math.floor(x + w * 0.43)"));
  const int y = std::stoi(t.eval("math.floor(y + 5)"));
  t.input.click(x, y);
  EXPECT_EQ(t.eval("heard()"), "4.5");
  EXPECT_EQ(t.read("label", "text"), "\"4.50\"");

  // The old row is removed first, since the new one takes the same place and the same globals.
  t.run("root:remove() make(LabelSlider, {value = 1.234, text_grow_width = 0.25, text_align = 'left'})");
  EXPECT_EQ(t.read("label", "text"), "\"1.23\"");
  EXPECT_EQ(t.read("slider", "layout.grow_width"), "1");
  // A label share of 0.25 leaves 0.75 to the slider, which grows by 1, so the label grows by 0.25
  // / 0.75 = 1/3. Of the total 4/3 that is again a quarter.
  EXPECT_NEAR(std::stod(t.read("label", "layout.grow_width")), 1.0 / 3, 1e-9);
  EXPECT_EQ(t.read("label", "font.align"), "\"left\"");
  t.run("root:remove() make(LabelSlider, {text_grow_width = 'wide'})");
  EXPECT_EQ(t.read("label", "layout.grow_width"), "none") << "a grow share that is no number is ignored";
}

TEST(IconSlider, PassesItsPropsToTheSlider) {
  RowState t;
  t.run("make(IconSlider, {left_icon = 'edit', range = {0, 100}, step = 10, enable = true})");
  EXPECT_EQ(t.eval("#root.child"), "3");
  t.run("x, y, w = slider:rect()");
  // 76% of 0 to 100 is 76, and the step of 10 makes it 80; hearing 80 shows that both range and
  // step reached the slider.
  const int x = std::stoi(t.eval("math.floor(x + w * 0.76)"));
  const int y = std::stoi(t.eval("math.floor(y + 5)"));
  t.input.click(x, y);
  EXPECT_EQ(t.eval("heard()"), "80");
}

}  // namespace
