// The checkbox in the headless host: its colours by state and what clicks
// and writes of `checked` report.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// make(args) puts a box at (10, 10); said() gives its on_change payloads.
constexpr const char* kCheckbox = R"(
  Checkbox = require 'Res/appui/ui/script/components/checkbox/checkbox'
  heard = {}
  function make(args)
    args.layout = {position = {10, 10}}
    args.on_change = function(e)
      heard[#heard + 1] = tostring(e.checked) .. (e.by_ui and ' by ui' or '') .. (e.ui and '' or ' no ui')
    end
    args.bind = {checked = 'checked', disabled = 'disabled', style = 'style'}
    box, outer = ui.create(Checkbox(args))
    tick()
  end
  function said() local s = table.concat(heard, '; ') heard = {} return s end
)";

// Loads the script helpers on construction. look depends on the global box, so make must run
// before it.
struct CheckboxState : LibraryState {
  CheckboxState() { run(kCheckbox); }
  // Background, border and check colours; whether the mark shows.
  std::string look() {
    // The check colour is read even while the mark is hidden, so a case can expect an accent
    // colour together with false.
    return read("box", "color") + " " + read("find(box, 'checkbox_border')", "color") + " " +
           read("find(box, 'checkbox_hook')", "color") + " " + read("find(box, 'checkbox_hook')", "show");
  }
  // Built from members of the base class, which are ready before this one and outlive it.
  host::InputInjector input{*state, controls, stand_ins.screen};
};

TEST(Checkbox, ColoursByState) {
  const std::string accent = R"("#08858C")", secondary = R"("#494949")";
  struct Case {
    const char* args;
    int pointer;  // 0 away, 1 over the box, 2 pressed on it
    std::string look;
  };
  // Hovering changes both background and border; pressing keeps the accent border but returns the
  // background to its resting colour. A disabled box ignores the pointer and shows its mark in the
  // secondary colour. A style key replaces the accent in border and mark alike.
  const Case cases[] = {
      {"{}", 0, R"("#0E0E0E" )" + secondary + " " + accent + " false"},
      {"{checked = true}", 0, R"("#0E0E0E" )" + secondary + " " + accent + " true"},
      {"{}", 1, R"("#232323" )" + accent + " " + accent + " false"},
      {"{}", 2, R"("#0E0E0E" )" + accent + " " + accent + " false"},
      {"{disabled = true}", 2, R"("#3C3C3C" )" + secondary + " " + secondary + " false"},
      {"{style = 'color_regular_1'}", 1, R"("#232323" "#589B39" "#589B39" false)"},
  };
  for (const auto& c : cases) {
    // A new state for each case, so neither the pointer position nor a held press carries over.
    CheckboxState t;
    t.run(std::string("make(") + c.args + ")");
    // A pressed case goes through the move as well, so the box is hovered before the press
    // arrives.
    if (c.pointer >= 1) t.input.move(15, 15);
    if (c.pointer == 2) t.input.press(15, 15);
    EXPECT_EQ(t.look(), c.look) << c.args << " " << c.pointer;
  }
}

// said() empties the list it returns, so each expectation covers only the reports since the call
// before.
TEST(Checkbox, ClicksAndWrites) {
  CheckboxState t;
  t.run("make({})");
  EXPECT_EQ(t.eval("said()"), "") << "no checked given: nothing";
  t.input.click(15, 15);
  EXPECT_EQ(t.eval("said()"), "true by ui");
  // The box is checked at this point, so a second click, here with 2 as its third argument, turns
  // it off again.
  t.input.click(15, 15, 2);
  EXPECT_EQ(t.eval("said()"), "false by ui");
  // The click above already left the box unchecked, so this write changes nothing and stays
  // silent.
  t.run("outer.checked = false");
  EXPECT_EQ(t.eval("said()"), "") << "the present value again";
  // A write from the script is reported without "by ui", which tells it apart from a click.
  // Setting disabled adds no report of its own.
  t.run("outer.checked = true outer.disabled = true");
  EXPECT_EQ(t.eval("said()"), "true");
  t.input.click(15, 15);
  EXPECT_EQ(t.eval("said()"), "") << "disabled: no toggle";

  // Giving false explicitly differs from leaving checked out: the box looks the same, but the
  // first value is reported.
  CheckboxState first;
  first.run("make({checked = false})");
  EXPECT_EQ(first.eval("said()"), "false") << "the first write always reports";
}

}  // namespace
