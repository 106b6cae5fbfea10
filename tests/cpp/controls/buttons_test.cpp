// The three push buttons read back from the headless control host: their
// looks over theme, status and pointer, the click record, the content
// layout and the width rule, and theme changes reaching live buttons only.
#include <algorithm>
#include <string>
#include <vector>

#include "controls/library_test_state.hpp"

namespace {

using testing_support::LibraryState;

// act(b, 'enter down leave click') runs the root's pointer handlers in turn.
constexpr const char* kButtons = R"(
  Button = require 'components.basic.button'
  ToolButton = require 'components.basic.tool_button'
  SceneButton = require 'components.basic.scene_button'
  local events = {enter = 'on_mouse_enter', leave = 'on_mouse_leave', down = 'on_mouse_down', click = 'on_click'}
  function act(b, steps)
    for step in steps:gmatch('%S+') do b.event[events[step]](1, 2, 3) end
  end
  function make(type, args, name)
    local root, bind = ui.create(type(args), name)
    tick()
    return root, bind
  end
)";

// Loads kButtons once the LibraryState base is ready, so a test can call make and act at once. The
// button under test is the Lua global b: look reads it, so a test must assign b first.
struct ButtonState : LibraryState {
  ButtonState() { run(kButtons); }

  // background, icon primary, icon secondary, text as the host holds them;
  // `tile` reads the tool button's parts.
  std::string look(bool tile = false) {
    // In a plain button the background and the content are siblings, with icon and label inside
    // the content. In the tile the icon sits inside the background, and the label is the
    // background's sibling.
    const char* background = tile ? "b.child[1].child[1]" : "b.child[1]";
    const char* icon = tile ? "b.child[1].child[1].child[1]" : "b.child[2].child[1]";
    const char* label = tile ? "b.child[1].child[2]" : "b.child[2].child[2]";
    // The icon's own color is the secondary one and its first child carries the primary, so the
    // child is read first. Strings come back with their quotes and a property without a value as
    // none, which is the form the expected looks use.
    return read(background, "color") + " " + read(std::string(icon) + ".child[1]", "color") + " " +
           read(icon, "color") + " " + read(label, "font.color");
  }
};

// Holds bare pointers, so the strings behind args, steps and look must live until check_looks
// returns.
struct LookCase {
  const char* args;
  const char* steps;
  const char* look;
};

// Runs a table of cases against one button type. The tile flag must be true for ToolButton, or
// look follows the wrong child paths.
void check_looks(ButtonState& t, const char* type, const std::vector<LookCase>& cases, bool tile = false) {
  for (const auto& c : cases) {
    // Every case makes a new button, so hover and press flags from the case before don't leak in.
    // Empty steps make act do nothing, which leaves the resting look, and the last tick runs
    // before the host is read.
    t.run(std::string("b = make(") + type + ", " + c.args + ") act(b, '" + c.steps + "') tick()");
    EXPECT_EQ(t.look(tile), c.look) << type << " " << c.args << " / " << c.steps;
  }
}

// Background of a highlighted button under the pointer; the inner quotes belong to the value as
// read returns it.
constexpr const char* kCover = "\"rgba(32,145,151,1.000000)\"";

// Covers how status, pointer and press combine. A press outlasts leaving the button and is ended
// by the click, and highlight has no separate press look.
TEST(Button, LooksFollowStatusPointerAndStyle) {
  ButtonState t;
  const std::string rest = R"("#0E0E0E" "#797979" "#494949" "#CCCCCC")";
  const std::string hover = R"("#08858C" "#0E0E0E" "#0E0E0E" "#0E0E0E")";
  const std::string press = R"("#000000" "#797979" "#494949" "#7A7A7A")";
  const std::string disabled = R"("#0E0E0E" "#3C3C3C" "#3C3C3C" "#3C3C3C")";
  const std::string cover = std::string(kCover) + R"( "#0E0E0E" "#0E0E0E" "#0E0E0E")";
  // With 'down leave enter' the press still holds, so the press look stays. Adding 'leave click'
  // ends it with the pointer outside, giving the rest look. An unknown status such as 'hover'
  // behaves like the default, and an unknown style key leaves the background without a colour
  // while icon and text still get theirs.
  check_looks(t, "Button", {
      {"{text = 'ok'}", "", rest.c_str()},
      {"{text = 'ok'}", "enter", hover.c_str()},
      {"{text = 'ok'}", "enter leave", rest.c_str()},
      {"{text = 'ok'}", "enter down", press.c_str()},
      {"{text = 'ok'}", "enter down click", hover.c_str()},
      {"{text = 'ok'}", "down leave enter", press.c_str()},
      {"{text = 'ok'}", "down leave enter leave click", rest.c_str()},
      {"{status = 'disabled'}", "enter down click", disabled.c_str()},
      {"{status = 'highlight'}", "", hover.c_str()},
      {"{status = 'highlight'}", "enter", cover.c_str()},
      {"{status = 'highlight'}", "down enter", cover.c_str()},
      {"{status = 'highlight'}", "enter down leave", hover.c_str()},
      {"{status = 'highlight', style = 'color_regular_1'}", "", R"("#589B39" "#0E0E0E" "#0E0E0E" "#0E0E0E")"},
      {"{status = 'highlight', style = 'no_such_key'}", "", R"(none "#0E0E0E" "#0E0E0E" "#0E0E0E")"},
      {"{status = 'hover'}", "", rest.c_str()},
      {"{style = false}", "enter", hover.c_str()},
  });
  // Reads the button of the last case, style = false, so these are the sizes a button has without
  // a style.
  EXPECT_EQ(t.read("b.child[2].child[2]", "font.size"), "14");
  EXPECT_EQ(t.read("b.child[2].child[2]", "layout.height"), "18");
  EXPECT_EQ(t.read("b", "layout.height"), "24");
  EXPECT_EQ(t.read("b.child[1]", "mask_image"), "\"image/basic/radius_4.png\"");
}

// A status write repaints the button in that status's resting look but does not clear the hover
// and press flags, which keep following the pointer even while the button is disabled.
TEST(Button, StatusChangesShowTheRestingLookAndKeepTheFlags) {
  ButtonState t;
  t.run(R"(
    clicks = {}
    b, bind = make(Button, {text = 'x', bind = {status = 'status'},
                            on_click = function(r) clicks[#clicks + 1] = tostring(r.ui == b) .. r.mouse end}, 'flags')
    bind.status = 'highlight'
    act(b, 'enter')
    bind.status = 'default'
  )");
  EXPECT_EQ(t.look(), R"("#0E0E0E" "#797979" "#494949" "#CCCCCC")") << "the rest look while hovering";
  // The second down is made while disabled and no click follows it, so the press flag is still set
  // when the status returns to default. That is why the later enter does not bring the hover look.
  t.run("bind.status = 'disabled' act(b, 'down click down') bind.status = 'default' act(b, 'leave enter')");
  EXPECT_EQ(t.look(), R"("#0E0E0E" "#797979" "#494949" "#CCCCCC")") << "a press made while disabled holds";
  // The one click so far fell in the disabled period and must not reach on_click.
  EXPECT_EQ(t.eval("#clicks"), "0");
  // Neither 'press' nor nil as a status disturbs the flags. The click ends the held press, and
  // since the last pointer step was an enter, the hover look appears.
  t.run("bind.status = 'press' bind.status = nil act(b, 'click')");
  // One entry means one report: true says r.ui is the root itself, and 1 is the first of the
  // values 1, 2, 3 that act passes to a handler.
  EXPECT_EQ(t.eval("table.concat(clicks, ' ')"), "true1");
  EXPECT_EQ(t.look(), R"("#08858C" "#0E0E0E" "#0E0E0E" "#0E0E0E")");
}

// Spacing depends on which of icon and text are present, and an empty text counts as no text.
TEST(Button, ContentLayoutSpacesIconAndText) {
  ButtonState t;
  struct Case {
    const char* args;
    const char* icon_show;
    const char* text_show;
    const char* padding;
    const char* margin;
  } cases[] = {
      {"{}", "false", "false", "none", "none"},
      {"{text = 'ok'}", "true", "true", "{\"left\":0,\"right\":0}", "{\"left\":10,\"right\":10}"},
      {"{text = 'ok', icon = 'edit'}", "true", "true", "{\"left\":5,\"right\":0}", "{\"left\":4,\"right\":9}"},
      {"{icon = 'edit', text = ''}", "true", "false", "{\"left\":2,\"right\":2}", "none"},
  };
  for (const auto& c : cases) {
    t.run(std::string("b = make(Button, ") + c.args + ")");
    // The icon_show column does not decide alone: an icon is expected only if the arguments name
    // one too. For {text = 'ok'} the column is true but "icon" is not in the arguments, so the
    // expected value is false.
    const bool icon = std::string(c.icon_show) == "true" && std::string(c.args).find("icon") != std::string::npos;
    EXPECT_EQ(t.read("b.child[2].child[1]", "show"), icon ? "true" : "false") << c.args;
    EXPECT_EQ(t.read("b.child[2].child[2]", "show"), c.text_show) << c.args;
    EXPECT_EQ(t.read("b.child[2]", "layout.padding"), c.padding) << c.args;
    EXPECT_EQ(t.read("b.child[2].child[2]", "layout.margin"), c.margin) << c.args;
  }
  // Taking the text away leaves the icon's spacing; a new text only changes the text.
  t.run("b, bind = make(Button, {icon = 'edit', text = 'a', bind = {text = 'text'}}, 'content') bind.text = '' tick()");
  EXPECT_EQ(t.read("b.child[2]", "layout.padding"), "{\"left\":2,\"right\":2}");
  EXPECT_EQ(t.read("b.child[2].child[2]", "show"), "false");
  // Going from empty to 'b' makes the text visible again, which touches more than the text, so it
  // happens before the record is cleared.
  t.run("bind.text = 'b' tick() writes_before = 0");
  // Drops the writes made so far; what is recorded after this comes from the change to 'c' alone.
  t.controls.clear_record();
  t.run("bind.text = 'c' tick()");
  std::vector<std::string> changed;
  for (const auto& w : t.controls.writes()) changed.push_back(w.property);
  // An exact list, so a layout or visibility write repeated for an unchanged arrangement fails the
  // test.
  EXPECT_EQ(changed, std::vector<std::string>{"text"});
  EXPECT_EQ(t.read("b.child[2].child[2]", "text"), "\"c\"");
}

// A width or grow_width from the caller turns on the ellipsis and lets the content and its text
// grow. With content_width_grow = false the growth goes but the ellipsis stays.
TEST(Button, CallerWidthStretchesAndCutsTheTextAndOpacityTakesOnlyFractions) {
  ButtonState t;
  struct Case {
    const char* args;
    const char* overflow;
    const char* grow;
  } cases[] = {
      {"{text = 'long text', layout = {width = 100}}", "\"ellipsis\"", "1"},
      {"{text = 'long text', layout = {grow_width = 1}}", "\"ellipsis\"", "1"},
      {"{text = 'long text', layout = {width = 100}, content_width_grow = false}", "\"ellipsis\"", "none"},
      {"{text = 'long text'}", "none", "none"},
  };
  for (const auto& c : cases) {
    t.run(std::string("b = make(Button, ") + c.args + ")");
    EXPECT_EQ(t.read("b.child[2].child[2]", "font.overflow"), c.overflow) << c.args;
    EXPECT_EQ(t.read("b.child[2].child[2]", "layout.grow_width"), c.grow) << c.args;
    EXPECT_EQ(t.read("b.child[2]", "layout.grow_width"), c.grow) << c.args;
  }
  // Still the button of the last case, which shows the default alignment; the next one overrides
  // it with content_row_self.
  EXPECT_EQ(t.read("b.child[2]", "layout.row_self"), "\"start\"");
  t.run("b, bind = make(Button, {content_row_self = 'center', bind = {background_opacity = 'o'}}, 'op')");
  EXPECT_EQ(t.read("b.child[2]", "layout.row_self"), "\"center\"");
  EXPECT_EQ(t.read("b.child[1]", "opacity"), "1");
  // Above 1, below 0 and not a number: each is ignored and the opacity keeps its former value of
  // 1.
  for (const char* refused : {"1.5", "-0.1", "'half'"}) {
    t.run(std::string("bind.o = ") + refused + " tick()");
    EXPECT_EQ(t.read("b.child[1]", "opacity"), "1") << refused;
  }
  // A string is accepted if it reads as a number in range, and the host then holds the number 0.5.
  t.run("bind.o = '0.5' tick()");
  EXPECT_EQ(t.read("b.child[1]", "opacity"), "0.5");
}

// Checks that removed buttons can be collected and that a theme change writes to none of their
// parts.
TEST(Button, ThemeChangesReachLiveButtonsOnly) {
  ButtonState t;
  // The wrapped init records each button in a table with weak values, which does not keep it
  // alive. The ids of the removed button are saved as strings beforehand, because holding its
  // objects would prevent the collection being tested.
  t.run(R"(
    made = setmetatable({}, {__mode = 'v'})
    local init = Button.__component.init
    local count = 0  -- not #made: a collection may empty a slot before the next button
    Button.__component.init = function(self) count = count + 1 made[count] = self init(self) end
    light = themes.get_theme('light')
    light.background_color1 = '#FFFFFF'
    light.font_size_regular = 20
    b = make(Button, {text = 'live'})
    gone = make(Button, {text = 'gone'})
    gone_ids = {tostring(gone.id), tostring(gone.child[1].id), tostring(gone.child[2].child[2].id)}
    gone:remove()
    gone = nil
    later = make(Button, {text = 'later'})  -- the framework's list of roots by name lets go of the removed one
    collectgarbage() collectgarbage()
  )");
  // Slot 2 is the removed button; slots 1 and 3 are b and later, still held by globals, and show
  // that the collection took no live button.
  EXPECT_EQ(t.eval("made[1] ~= nil and made[2] == nil and made[3] ~= nil"), "true") << "nothing keeps a removed button";
  const std::vector<std::string> gone = {t.eval("gone_ids[1]"), t.eval("gone_ids[2]"), t.eval("gone_ids[3]")};
  // Must come before the theme change, or the writes from creating the removed button would be
  // found below.
  t.controls.clear_record();
  t.run("themes.change_theme('light') tick()");
  EXPECT_EQ(t.read("b.child[1]", "color"), "\"#FFFFFF\"");
  EXPECT_EQ(t.read("b.child[2].child[2]", "font.size"), "20");
  // Looks for the saved ids of the root, background and label among all writes the change caused.
  for (const auto& w : t.controls.writes()) {
    EXPECT_EQ(std::find(gone.begin(), gone.end(), w.id), gone.end()) << w.id << " " << w.property;
  }
  // A second switch shows that the live button follows further changes and not just the first.
  t.run("dark = themes.get_theme('dark') dark.background_color1 = '#222222' themes.change_theme('dark') tick()");
  EXPECT_EQ(t.read("b.child[1]", "color"), "\"#222222\"");
}

// The tile has no press look: pressing under the pointer keeps the hover look, yet a held press
// still stops a new enter from showing it until the click.
TEST(ToolButton, LooksOfTheTile) {
  ButtonState t;
  const std::string rest = R"("#131313" "#797979" "#494949" "#7A7A7A")";
  const std::string hover = R"("#08858C" "#CCCCCC" "#CCCCCC" "#CCCCCC")";
  // The temporary string behind the last c_str() lives until this whole call ends, which is long
  // enough for the cases that point to it.
  check_looks(t, "ToolButton", {
      {"{text = 'tool', icon = 'edit'}", "", rest.c_str()},
      {"{}", "enter", hover.c_str()},
      {"{}", "enter down", hover.c_str()},
      {"{}", "down leave enter", rest.c_str()},
      {"{}", "down leave enter click", hover.c_str()},
      {"{status = 'disabled'}", "enter down click", R"("#0E0E0E" "#3C3C3C" "#3C3C3C" "#3C3C3C")"},
      {"{status = 'highlight'}", "", R"("#08858C" "#0E0E0E" "#0E0E0E" "#CCCCCC")"},
      {"{status = 'highlight'}", "enter", (std::string(kCover) + R"( "#0E0E0E" "#0E0E0E" "#CCCCCC")").c_str()},
  }, true);
  t.run("b = make(ToolButton, {})");
  EXPECT_EQ(t.read("b", "layout.width") + " " + t.read("b", "layout.height"), "60 60");
  EXPECT_EQ(t.read("b.child[1]", "color"), "\"#000000\"");
  EXPECT_EQ(t.read("b.child[1].child[1]", "border"), "[4,0,4,4]");
  EXPECT_EQ(t.read("b.child[1].child[1].child[1]", "layout.width"), "32");
  // Without an icon argument, show has no value here, unlike the plain button, where it is false.
  EXPECT_EQ(t.read("b.child[1].child[1].child[1]", "show"), "none") << "the icon shows without an icon";
  EXPECT_EQ(t.read("b.child[1].child[2]", "layout.height"), "20");
  EXPECT_EQ(t.read("b.child[1].child[2]", "font.overflow"), "\"ellipsis\"");
  EXPECT_EQ(t.read("b.child[1].child[2]", "font.size"), "14");
}

// Hover writes the icon and text colours but not the background, so the background seen depends on
// what was written earlier.
TEST(SceneButton, LooksColourTheIconAndLeaveTheBackground) {
  ButtonState t;
  const std::string rest = R"("#0E0E0E" "#797979" "#494949" "#CCCCCC")";
  const std::string press = R"("#000000" "#797979" "#797979" "#7A7A7A")";
  // In 'enter down click' the press writes #000000 and the hover look after the click leaves it
  // there; only the later leave brings #0E0E0E back. Disabled and highlighted buttons made that
  // way have none, as those looks write no background either.
  check_looks(t, "SceneButton", {
      {"{text = 'scene'}", "", rest.c_str()},
      {"{}", "enter", R"("#0E0E0E" "#CCCCCC" "#CCCCCC" "#CCCCCC")"},
      {"{}", "enter down", press.c_str()},
      {"{}", "enter down click", R"("#000000" "#CCCCCC" "#CCCCCC" "#CCCCCC")"},
      {"{}", "enter down click leave", rest.c_str()},
      {"{status = 'disabled'}", "enter", R"(none "#3C3C3C" "#3C3C3C" "#3C3C3C")"},
      {"{status = 'highlight'}", "", R"(none "#08858C" "#08858C" "#CCCCCC")"},
      {"{status = 'highlight'}", "enter", (std::string("none ") + kCover + " " + kCover + R"( "#CCCCCC")").c_str()},
  });
  // Starts in the default status, which writes a background, and only then becomes highlighted. A
  // button created as highlighted would have no background to keep.
  t.run("b, bind = make(SceneButton, {text = 'long text', layout = {width = 100}, bind = {status = 's'}}, 'scene') "
        "bind.s = 'highlight' tick()");
  EXPECT_EQ(t.read("b.child[1]", "color"), "\"#0E0E0E\"") << "the background last written stays";
  EXPECT_EQ(t.read("b.child[2].child[2]", "font.overflow"), "\"ellipsis\"");
  EXPECT_EQ(t.read("b.child[2]", "layout.grow_width"), "1");
  EXPECT_EQ(t.read("b.child[2]", "layout.row_self"), "\"start\"");
  // clicked is set to 0 first, so the result shows that the handler did not run.
  t.run("clicked = 0 b, bind = make(SceneButton, {status = 'disabled', on_click = function() clicked = 1 end}) "
        "act(b, 'down click')");
  EXPECT_EQ(t.eval("clicked"), "0");
}

}  // namespace
