// The focus wrapper: presses give and take the focus at their release.
#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// Two 100 x 100 wrappers side by side at (0, 0) and (200, 0); `said()`
// gives what their callbacks heard.
constexpr const char* kFocus = R"(
  Focus = require 'components.basic.focus'
  heard = {}
  function wrapper(name, extra)
    local args = {layout = {width = 100, height = 100, position = {name == 'a' and 0 or 200, 0}},
      on_focus = function(e) heard[#heard + 1] = name .. '+' .. (e.ui and 'ui' or '') end,
      on_focus_lose = function() heard[#heard + 1] = name .. '-' end,
      on_mouse_down = function(e) heard[#heard + 1] = name .. ' down ' .. tostring(e.mouse) end}
    for k, v in pairs(extra or {}) do args[k] = v end
    local root = ui.create(Focus(args))
    return root
  end
  function said() local s = table.concat(heard, ' ') heard = {} return s end
)";

// The wrappers are not made here: each test creates its own, since the `focus` argument matters at
// creation.
struct FocusState : LibraryState {
  FocusState() { run(kFocus); }
  host::InputInjector input{*state, controls, stand_ins.screen};
};

TEST(Focus, PressesDecideAtTheReleaseWhichWrapperHasTheFocus) {
  FocusState t;
  t.run("a = wrapper('a') b = wrapper('b') tick()");
  t.input.press(50, 50);
  EXPECT_EQ(t.eval("said()"), "a down 0") << "nothing changes before the release";
  // The release is far outside both wrappers and `a` still gets the focus: where the press began
  // decides who gets it, the release only decides when.
  t.input.release(400, 400);
  EXPECT_EQ(t.eval("said()"), "a+ui");
  t.input.click(50, 50, 1);
  EXPECT_EQ(t.eval("said()"), "a down 1") << "a press on the focused wrapper keeps it";
  // The order is fixed: `b` hears the press first, then at the release `a` loses the focus before
  // `b` gains it, so two wrappers are not focused at once.
  t.input.click(250, 50, 2);
  EXPECT_EQ(t.eval("said()"), "b down 2 a- b+ui");
  t.input.click(600, 600);
  EXPECT_EQ(t.eval("said()"), "b-");
  t.input.click(600, 600);
  EXPECT_EQ(t.eval("said()"), "") << "a wrapper without the focus left the release list";
}

TEST(Focus, TheFocusPropAndRemoval) {
  FocusState t;
  // The result is read before any tick, so the callback must have run inside `ui.create`.
  t.run("a = wrapper('a', {focus = true}) b = wrapper('b', {focus = false})");
  EXPECT_EQ(t.eval("said()"), "a+ui") << "given at creation: at once; false at creation says nothing";
  t.run("tick()");
  t.input.click(600, 600);
  EXPECT_EQ(t.eval("said()"), "a-");
  t.run("b:remove()");
  EXPECT_EQ(t.eval("said()"), "") << "removing a wrapper without the focus says nothing";
  t.input.click(50, 50);
  EXPECT_EQ(t.eval("said()"), "a down 0 a+ui");
  // Removing the focused wrapper reports the loss at once, without a release. The click that
  // follows must stay silent, so the removed wrapper no longer listens for releases.
  t.run("a:remove()");
  EXPECT_EQ(t.eval("said()"), "a-");
  t.input.click(600, 600);
  EXPECT_EQ(t.eval("said()"), "");
}

}  // namespace
