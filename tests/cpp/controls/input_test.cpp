// The text field and the number field in the headless host: colours by
// state, the events of presses, typing, Enter and focus loss, and the
// number field's reading and rounding of numbers.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// make(kind, args) puts a field of 200 x 30 at (100, 100) on the screen;
// `said()` gives what its events heard, one entry per event.
constexpr const char* kInput = R"(
  Input = require 'Res/appui/ui/script/components/input/input'
  Number = require 'Res/appui/ui/script/components/input/number_input'
  heard = {}
  local function note(name)
    return function(e)
      local parts = {name}
      for _, k in ipairs{'text', 'number', 'is_enter', 'by_ui'} do
        if e[k] ~= nil then parts[#parts + 1] = k .. '=' .. tostring(e[k]) end
      end
      if root and e.ui ~= root then parts[#parts + 1] = 'other ui' end
      heard[#heard + 1] = table.concat(parts, ' ')
    end
  end
  function make(kind, args)
    args.layout = {width = 200, height = 30, position = {100, 100}}
    for _, name in ipairs{'on_change', 'on_input', 'on_focus', 'on_focus_lose'} do
      args[name] = args[name] or note(name)
    end
    args.bind = {text = 'text', number = 'number', disabled = 'disabled', tip_type = 'tip_type',
                 focus = 'focus', style = 'style', border = 'border', fractions = 'fractions'}
    root, outer = ui.create(kind(args))
    tick()
  end
  function said() local s = table.concat(heard, '; ') heard = {} return s end
)";

// The base constructor has already loaded the library when the injector member is built, and the
// script in the constructor body runs after both. That script relies on the base's globals `ui`,
// `find` and `tick`.
struct InputState : LibraryState {
  InputState() { run(kInput); }
  // The outline's colour, whether the outline, cover and bubble show.
  std::string look() {
    // The colour comes from the host as JSON and keeps its quotes, while the two flags are plain
    // words, as in "#0E0E0E" true true. A `show` that was never set counts as shown.
    return read("find(root, 'input_fore_border')", "color") + " " +
           eval("tostring(find(root, 'input_fore_border').show ~= false)") + " " +
           eval("tostring(find(root, 'input_pre_border').show ~= false)");
  }
  // An empty field gives the word "nil", because the missing text goes through tostring.
  std::string field() { return eval("tostring(find(root, 'input_field').text)"); }
  bool placeholder_shown() { return eval("tostring(find(root, 'input_placeholder').show)") == "true"; }
  host::InputInjector input{*state, controls, stand_ins.screen};
};

// Follows one field through focus, typing, commit and loss of focus. said() empties its list at
// each call, so every check sees just the events since the one before; a check that is left out
// moves its events into the next.
TEST(Input, PressTypeEnterAndAClickElsewhere) {
  InputState t;
  t.run("make(Input, {placeholder = 'name'})");
  EXPECT_EQ(t.eval("said()"), "");
  EXPECT_TRUE(t.placeholder_shown());
  // The point is 50 and 15 past the field's position, so inside its 200 x 30. The clicks at 600,
  // 600 land outside it.
  t.input.click(150, 115);
  EXPECT_EQ(t.eval("said()"), "on_focus");
  t.input.type("ab");
  EXPECT_EQ(t.eval("said()"), "on_change text=ab by_ui=true");
  EXPECT_FALSE(t.placeholder_shown());
  // With the second argument true the injector presses Enter. The text passed along is not
  // entered: the field keeps "ab" and no on_change comes.
  t.input.type("ignored", true);
  EXPECT_EQ(t.eval("said()"), "on_input text=ab is_enter=true") << "Enter commits the present text";
  t.input.click(600, 600);
  // The host field loses the keyboard focus at the press, the wrapper at the
  // release: each loss commits.
  EXPECT_EQ(t.eval("said()"), "on_input text=ab; on_focus_lose; on_input text=ab; on_focus_lose");
  // The focus is already gone, so a second click outside commits nothing more.
  t.input.click(600, 600);
  EXPECT_EQ(t.eval("said()"), "");
}

// Values written by the script are reported with by_ui=false, and writing the value already
// present reports nothing.
TEST(Input, WritesOfTextAndRemovalWhileFocused) {
  InputState t;
  t.run("make(Input, {text = 'x'})");
  EXPECT_EQ(t.eval("said()"), "on_change text=x by_ui=false");
  EXPECT_EQ(t.field(), "x");
  t.run("outer.text = 'x'");
  EXPECT_EQ(t.eval("said()"), "") << "the present text again";
  // The report has no text part, since note() leaves out fields that are nil. The placeholder
  // comes back with the empty text.
  t.run("outer.text = nil");
  EXPECT_EQ(t.eval("said()"), "on_change by_ui=false");
  EXPECT_TRUE(t.placeholder_shown());
  t.run("outer.focus = true");
  EXPECT_EQ(t.eval("said()"), "on_focus");
  // Removing a focused field first commits and then reports the focus loss. Its text is nil by
  // now, so on_input carries no text.
  t.run("root:remove()");
  EXPECT_EQ(t.eval("said()"), "on_input; on_focus_lose");
}

// Disabling blocks the user's presses and typing, while the script can still write text, and that
// write is reported.
TEST(Input, ADisabledInputIgnoresInputButShowsWrittenText) {
  InputState t;
  t.run("make(Input, {disabled = true})");
  EXPECT_EQ(t.read("find(root, 'input_field')", "static"), "true");
  t.input.click(150, 115);
  t.input.type("ab");
  t.input.click(600, 600);
  EXPECT_EQ(t.eval("said()"), "");
  t.run("outer.text = 'w'");
  EXPECT_EQ(t.eval("said()"), "on_change text=w by_ui=false");
  EXPECT_EQ(t.read("find(root, 'input_field')", "font.color"), R"("#3C3C3C")");
}

TEST(Input, ColoursByState) {
  // The constants carry the JSON quotes that look() returns.
  const std::string accent = R"("#08858C")", idle = R"("#0E0E0E")", warning = R"("#9B0038")";
  struct Case {
    const char* args;
    const char* then;
    std::string look;  // outline colour, outline shown, cover shown
  };
  // The tip type decides before focus does, and its history counts: 'warning' after 'error' keeps
  // the warning colour and hides the cover, whereas 'warning' from the start looks idle. A
  // disabled border hides the outline but its colour is still set.
  const Case cases[] = {
      {"{}", "", idle + " true true"},
      {"{}", "outer.focus = true", accent + " true true"},
      {"{style = 'color_regular_1'}", "outer.focus = true", R"("#589B39" true true)"},
      {"{tip_type = 'info', tip = ''}", "", accent + " true false"},
      {"{tip_type = 'error'}", "", warning + " true false"},
      {"{tip_type = 'error'}", "outer.tip_type = 'warning'", warning + " true false"},
      {"{tip_type = 'warning'}", "", idle + " true true"},
      {"{tip_type = 'error', border = 'disabled'}", "", warning + " false false"},
  };
  for (const auto& c : cases) {
    // A fresh state for each row keeps focus and tip type from carrying over.
    InputState t;
    t.run(std::string("make(Input, ") + c.args + ") " + c.then);
    EXPECT_EQ(t.look(), c.look) << c.args << " " << c.then;
  }
}

// Each typed text stands for the whole content, not an addition. A text that does not read as a
// number is taken back to the last accepted one: "12a" leaves "12". A lone "-" is accepted as the
// start of a number and counts as 0, so "-." then changes the text but reports nothing.
TEST(NumberInput, TypedTexts) {
  struct Case {
    const char* typed;
    const char* heard;
    const char* field;  // what the field shows afterwards
  };
  // Typed in order into one field.
  const Case cases[] = {
      {"12", "on_change number=12", "12"},
      {"12a", "", "12"},
      {"-", "on_change number=0", "-"},
      {"+", "", "-"},
      {"-.", "", "-."},
      {"0x10", "on_change number=16", "0x10"},
      {"inf", "", "0x10"},
      {"nan", "", "0x10"},
      {"123456789", "on_change number=123456789.0", "123456789"},
      {"12345678", "on_change number=12345678", "12345678"},
      {" 7 ", "on_change number=7", " 7 "},
      {"1e3", "on_change number=1000.0", "1e3"},
  };
  InputState t;
  t.run("make(Number, {})");
  t.input.click(150, 115);
  // Drops the reports of creation and focus, so the first row starts with an empty list.
  t.run("said()");
  for (const auto& c : cases) {
    t.input.type(c.typed);
    EXPECT_EQ(t.eval("said()"), c.heard) << c.typed;
    EXPECT_EQ(t.field(), c.field) << c.typed;
  }
  // This needs its own state, because the field above already holds an accepted text to go back
  // to.
  InputState empty;
  empty.run("make(Number, {placeholder = 'n'})");
  empty.input.click(150, 115);
  empty.input.type("a");
  EXPECT_EQ(empty.field(), "nil") << "nothing was accepted yet: the field is emptied";
  EXPECT_TRUE(empty.placeholder_shown());
}

TEST(NumberInput, WrittenNumbers) {
  struct Case {
    const char* write;
    const char* field;
  };
  // Four decimals are the default, so 1.23456 shows as 1.2346. With no decimals a half goes to the
  // even neighbour: 2.5 gives 2 and 3.5 gives 4. A negative count works like 0, so 2.7 gives 3.
  // Strings, infinity and NaN leave the field empty.
  const Case cases[] = {
      {"outer.number = 3", "3.0"},
      {"outer.number = 1.23456", "1.2346"},
      {"outer.fractions = 0 outer.number = 2.5", "2"},
      {"outer.fractions = 0 outer.number = 3.5", "4"},
      {"outer.fractions = 2 outer.number = 1e15", "1e+15"},
      {"outer.number = '5'", "nil"},
      {"outer.number = math.huge", "nil"},
      {"outer.number = 0/0", "nil"},
      {"outer.fractions = 1e300 outer.number = 0.1", "0.1"},
      {"outer.fractions = -3 outer.number = 2.7", "3"},
  };
  for (const auto& c : cases) {
    InputState t;
    t.run("make(Number, {})");
    // Rows that set `fractions` do so before `number`, so the number is rounded with the new
    // count.
    t.run(c.write);
    EXPECT_EQ(t.field(), c.field) << c.write;
  }
}

// on_change follows the number's value, while on_input reports a commit. A number written by the
// script counts as committed already, so Enter on it gives no on_input.
TEST(NumberInput, ReportsAndCommits) {
  InputState t;
  t.run("make(Number, {number = 3})");
  EXPECT_EQ(t.eval("said()"), "on_change number=3.0") << "a number at creation reports once";
  t.run("outer.number = 3");
  EXPECT_EQ(t.eval("said()"), "");
  t.input.click(150, 115);
  // An empty text with Enter is a bare Enter press and does not clear the field.
  t.input.type("", true);
  EXPECT_EQ(t.eval("said()"), "on_focus") << "committing the written number says nothing";
  // Typing 4 changes the number, the first Enter commits it, and the second Enter finds nothing
  // new to commit.
  t.input.type("4");
  t.input.type("", true);
  t.input.type("", true);
  EXPECT_EQ(t.eval("said()"), "on_change number=4; on_input number=4") << "a new committed number, once";
  t.run("outer.number = 5");
  // The one report comes from the write before, hence 5.0. Enter then meets the number that was
  // just written and stays silent.
  t.input.type("5", true);
  EXPECT_EQ(t.eval("said()"), "on_change number=5.0");
}

}  // namespace
