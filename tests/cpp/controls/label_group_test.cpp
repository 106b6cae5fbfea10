// The label group in the headless host: its look after a restyle, and what
// presses and clicks select and report in both modes.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// make(args) puts a group at (0, 0) with items a, b (disabled) and c;
// said() gives its reports.
constexpr const char* kGroup = R"(
  Group = require 'Res/appui/ui/script/components/label_group/label_group'
  heard = {}
  function make(args)
    args.layout = {position = {0, 0}}
    args.items = args.items or {{text = 'a'}, {text = 'b', enable = false}, {text = 'c', icon = 'add'}}
    args.on_click_item = function(e) heard[#heard + 1] = 'click ' .. e.index .. ' ' .. tostring(e.mouse) end
    args.on_change_selected = function(i, item)
      heard[#heard + 1] = 'selected ' .. i .. (item == args.items[i] and '' or ' other item')
    end
    args.bind = {selected_index = 'selected_index', items = 'items', style = 'style', select_type = 'select_type'}
    group, outer = ui.create(Group(args))
    items = args.items
    tick()
  end
  function item(i) return find(group, 'label_group_row').child[i] end
  function said() local s = table.concat(heard, '; ') heard = {} return s end
)";

// The base loads the library before the constructor body runs the group script, which uses its
// `ui`, `find` and `tick`.
struct GroupState : LibraryState {
  GroupState() { run(kGroup); }
  // Item i: background and text colour.
  std::string look(int i) {
    // An item's first child is its background. Both colours are JSON strings with quotes, in the
    // form of the constants below.
    const std::string at = "item(" + std::to_string(i) + ")";
    return read(at + ".child[1]", "color") + " " + read("find(" + at + ", 'label_group_text')", "font.color");
  }
  std::string looks() { return look(1) + " | " + look(2) + " | " + look(3); }
  // The centre of item i.
  void at_item(int i, int& x, int& y) {
    // A control without a rectangle falls back to an empty one, so the point becomes 0, 0 and a
    // click goes there instead of failing here.
    const auto r = controls.rect(eval("tostring(item(" + std::to_string(i) + ").id)")).value_or(host::Rect{});
    x = static_cast<int>(r.x + r.width / 2);
    y = static_cast<int>(r.y + r.height / 2);
  }
  // Button 1 is the left button and 2 the right one.
  void click(int i, int button = 1) {
    int x = 0, y = 0;
    at_item(i, x, y);
    input.click(x, y, button);
  }
  host::InputInjector input{*state, controls, stand_ins.screen};
};

const std::string kSelected = R"("#08858C" "#0E0E0E")";
// Idle and disabled items share the background; the text colour alone tells them apart.
const std::string kIdle = R"("#000000" "#7A7A7A")";
const std::string kDisabled = R"("#000000" "#3C3C3C")";

// In the default mode a left click moves the selection and it stays. Item 1 starts out selected.
TEST(LabelGroup, KeepPressSelectsByLeftClick) {
  GroupState t;
  t.run("make({})");
  EXPECT_EQ(t.eval("said()"), "") << "the selection at creation is not reported";
  EXPECT_EQ(t.looks(), kSelected + " | " + kDisabled + " | " + kIdle);
  // The group fills in a missing `enable` as true in the caller's own item tables; `items` is the
  // very table passed to make().
  EXPECT_EQ(t.eval("tostring(items[1].enable) .. tostring(items[3].enable)"), "truetrue");
  struct Step {
    int item, button;
    const char* heard;
  };
  // The steps build on each other: the second click on item 3 finds it selected and reports just
  // the click. Disabled items and right clicks report a click but never a selection.
  const Step steps[] = {
      {3, 1, "selected 3; click 3 1"},
      {3, 1, "click 3 1"},
      {2, 1, "click 2 1"},
      {1, 2, "click 1 2"},
  };
  for (const auto& s : steps) {
    t.click(s.item, s.button);
    EXPECT_EQ(t.eval("said()"), s.heard) << s.item << " " << s.button;
  }
  // The pointer still rests on item 1 after the last step, so it must move away before the plain
  // colours can be compared.
  EXPECT_EQ(t.look(1), R"("#0E0E0E" "#CCCCCC")") << "hovered";
  t.input.move(600, 600);
  EXPECT_EQ(t.looks(), kIdle + " | " + kDisabled + " | " + kSelected);
  t.run("outer.selected_index = 0");
  EXPECT_EQ(t.eval("said()"), "");
  // The same list is written again so that the items take their look from index 0.
  t.run("outer.items = items");
  EXPECT_EQ(t.looks(), kIdle + " | " + kDisabled + " | " + kIdle) << "index 0 shows nothing selected";
}

// In button mode the selection lasts from the press to the end of the left click, so the test
// presses and releases separately to see the look in between.
TEST(LabelGroup, ButtonModeReportsEveryPress) {
  GroupState t;
  t.run("make({select_type = 'button'})");
  EXPECT_EQ(t.looks(), kIdle + " | " + kDisabled + " | " + kIdle);
  int x = 0, y = 0;
  t.at_item(1, x, y);
  t.input.press(x, y, 1);
  EXPECT_EQ(t.eval("said()"), "selected 1");
  EXPECT_EQ(t.look(1), kSelected);
  t.input.release(x, y, 1);
  EXPECT_EQ(t.eval("said()"), "click 1 1");
  EXPECT_EQ(t.look(1), kIdle) << "the click clears the look";
  t.click(1, 1);
  EXPECT_EQ(t.eval("said()"), "selected 1; click 1 1") << "the same item again reports again";
  // Unlike in the default mode, a right press selects here, and the look stays because a left
  // click is what clears it.
  t.click(3, 2);
  EXPECT_EQ(t.eval("said()"), "selected 3; click 3 2");
  EXPECT_EQ(t.look(3), kSelected) << "a right click clears nothing";
  t.click(2, 1);
  EXPECT_EQ(t.eval("said()"), "click 2 1") << "a disabled item is not selected";
}

TEST(LabelGroup, CornersAndEmptyLists) {
  GroupState t;
  // A single item has no neighbour, and the dividing line gets width 0.
  t.run("make({items = {{text = 'only'}}})");
  EXPECT_EQ(t.read("find(group, 'label_group_line')", "layout.width"), "0");
  // A nil list is taken as an empty one and leaves the row without children.
  t.run("outer.items = nil");
  EXPECT_EQ(t.eval("#find(group, 'label_group_row').child"), "0");
}

}  // namespace
