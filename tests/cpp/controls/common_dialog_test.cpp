// The framed dialog: which buttons its positions show, its colours from the
// theme, and the opened dialog closing after a button unless the caller's
// function keeps it open.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// `open(options, slot)` opens a dialog named 'dlg' with a content panel
// named "content"; `press(name)` clicks the middle of the control of that
// name; `said()` gives what the callbacks heard.
constexpr const char* kDialog = R"(
  Dialog = require 'components.basic.common_dialog'
  heard = {}
  function note(s) heard[#heard + 1] = s end
  function said() local s = table.concat(heard, ' ') heard = {} return s end
  function open(options, slot)
    dialog = Dialog.CommonDialog.new():start('dlg', options,
      ui.panel{name = 'content', layout = {width = 200, height = 100}}, slot)
    root = dialog.ui
    tick()
    return dialog
  end
  function shown(name) return tostring(find(root, name) ~= nil) end
  function gone() return tostring(root.removed == true) end
)";

// Everything here acts on the globals `dialog` and `root`, which `open` rebinds, so `at` and
// `press` need an opened dialog and reach only the latest one.
struct DialogState : LibraryState {
  DialogState() { run(kDialog); }
  // The name is pasted between single quotes in a Lua expression, so it must not hold a quote
  // itself. A string result comes back with its own double quotes, unlike one from `eval`.
  std::string at(const std::string& name, const std::string& path) {
    return read("find(root, '" + name + "')", path);
  }
  // The click goes through the host's input, not straight to a callback. The control must exist
  // under `root`, since `rect` is called on what `find` returns, and the globals x, y, w and h are
  // overwritten. With x = 10 and w = 25 the middle 22.5 is floored to 22.
  void press(const std::string& name) {
    run("x, y, w, h = find(root, '" + name + "'):rect()");
    const int x = std::stoi(eval("math.floor(x + w / 2)"));
    const int y = std::stoi(eval("math.floor(y + h / 2)"));
    input.click(x, y);
  }
  // Built from members of the base, which are ready before it, and itself ready before the
  // constructor body loads the Lua helpers.
  host::InputInjector input{*state, controls, stand_ins.screen};
};

TEST(CommonDialog, PositionsDecideWhichButtonsShow) {
  struct Case {
    const char* options;
    const char* head, *confirm, *cancel;
  };
  // A close position of 3 shows both the header button and the cancel button, but 7, which has the
  // same two low bits set, shows neither: the value is not read as a bit mask. A value outside the
  // known ones hides its button instead of falling back to the default.
  const Case cases[] = {
      {"{}", "true", "true", "false"},
      {"{close_position = Dialog.ClosePositionEnum.Cancel}", "false", "true", "true"},
      {"{close_position = 3}", "true", "true", "true"},
      {"{close_position = 0, confirm_position = 0}", "false", "false", "false"},
      {"{close_position = 7, confirm_position = 2}", "false", "false", "false"},
  };
  for (const Case& c : cases) {
    DialogState t;
    // Gives for example `open{close_position = 3}`, a Lua call with a single table argument, so
    // the slot stays nil.
    t.run(std::string("open") + c.options);
    // A hidden button's cell is still in the tree with `show` false, so the flag is compared, not
    // the presence of the control.
    EXPECT_EQ(t.at("dialog_header_close_cell", "show"), c.head) << c.options;
    EXPECT_EQ(t.at("dialog_confirm_cell", "show"), c.confirm) << c.options;
    EXPECT_EQ(t.at("dialog_cancel_cell", "show"), c.cancel) << c.options;
  }
}

TEST(CommonDialog, DefaultsContentAndThemeColours) {
  DialogState t;
  t.run("open{}");
  EXPECT_EQ(t.at("dialog_title", "title_name"), "\"无标题\"");
  EXPECT_EQ(t.at("dialog_title", "title_icon"), "\"no_icon\"");
  EXPECT_EQ(t.at("dialog_header", "show"), "true");
  EXPECT_EQ(t.eval("shown('content')"), "true");
  EXPECT_EQ(t.read("root", "z_index"), "9999");
  // `%q` puts quotes around the colour, which makes it comparable with the quoted text that `read`
  // returns.
  t.run("function theme(key) return string.format('%q', themes.get_current_theme()[key]) end");
  EXPECT_EQ(t.read("root", "color"), t.eval("theme('color_primary')"));

  // The border style is a key into the theme, not a colour. The first dialog is closed before
  // `open` points `root` at the second.
  t.run("dialog:close() open{title = 'Save', header_show = false, border_style = 'warning_color'}");
  EXPECT_EQ(t.at("dialog_title", "title_name"), "\"Save\"");
  EXPECT_EQ(t.at("dialog_header", "show"), "false");
  EXPECT_EQ(t.read("root", "color"), t.eval("theme('warning_color')"));
  // Both sides are read again after the switch, so a colour fixed at opening would fail wherever
  // the two themes differ.
  t.run("themes.change_theme('light') tick()");
  EXPECT_EQ(t.read("root", "color"), t.eval("theme('warning_color')"));

  t.run("dialog:close() open{border_style = 'no_such_key'}");
  EXPECT_EQ(t.read("root", "color"), t.eval("theme('color_primary')"));
}

TEST(CommonDialog, ButtonsCloseUnlessTheCallerKeepsItOpen) {
  DialogState t;
  // The callbacks return the global `keep` as it is at the click, so one dialog can be tried with
  // several answers. The close callback also tells whether the header button was the sender,
  // because both close buttons can reach it.
  t.run(R"(open{close_position = 3,
    on_click_confirm = function(e) note('confirm ' .. tostring(e.mouse)) return keep end,
    on_click_close = function(e) note('close ' .. tostring(e.ui == find(root, 'dialog_header_close'))) return keep end,
    close_notify_callback = function() note('closed ' .. gone()) end})");
  t.run("keep = true");
  t.press("dialog_confirm");
  EXPECT_EQ(t.eval("said()"), "confirm 0");
  EXPECT_EQ(t.eval("gone()"), "false") << "exactly true keeps the dialog open";
  // `keep` is still true here, so the dialog survives this press too and the cancel button below
  // can still be found.
  t.press("dialog_header_close");
  EXPECT_EQ(t.eval("said()"), "close true") << "without its own option the header runs the cancel path";
  // 1 counts as true in a Lua condition but is not equal to `true`, so the dialog closes.
  t.run("keep = 1");
  t.press("dialog_cancel");
  EXPECT_EQ(t.eval("said()"), "close false closed true") << "closed after the controls were removed";
  EXPECT_EQ(t.eval("gone()"), "true");
}

TEST(CommonDialog, ADialogClosesOnce) {
  DialogState t;
  // The callback closes the dialog and then returns nothing, which alone would also ask for a
  // close. Both requests must end in a single notify.
  t.run(R"(open{on_click_confirm = function() dialog:close() end,
    close_notify_callback = function() note('closed') end})");
  t.press("dialog_confirm");
  EXPECT_EQ(t.eval("said()"), "closed") << "a caller that closes itself is not closed again";
  t.run("dialog:close()");
  EXPECT_EQ(t.eval("said()"), "");
  EXPECT_EQ(t.eval("gone()"), "true");
}

TEST(CommonDialog, AHeaderOptionOfItsOwnAndTheSlot) {
  DialogState t;
  t.run("ui.create(ui.panel{id = 'slot', layout = {width = 400, height = 400}}, 'slot') tick()");
  // With its own option the header button no longer runs the cancel path: only 'head' is heard.
  // Neither callback returns true, so the press also closes the dialog.
  t.run(R"(open({on_click_header_close = function() note('head') end,
                on_click_close = function() note('cancel') end}, 'slot'))");
  EXPECT_EQ(t.eval("tostring(root.parent and root.parent.id)"), "slot");
  t.press("dialog_header_close");
  EXPECT_EQ(t.eval("said()"), "head");
  EXPECT_EQ(t.eval("gone()"), "true");

  t.run("open({}, 'nowhere')");
  EXPECT_EQ(t.eval("tostring(root.parent.id)"), "main") << "an unknown slot leaves it on the main layer";
  t.run("dialog:close()");
  EXPECT_EQ(t.eval("said()"), "") << "no notify without the option";
}

}  // namespace
