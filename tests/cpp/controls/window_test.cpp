// The library's window over the host's dockable window: its title reaches
// the host window and the title bar, `fixed` decides which layers take
// input, the focus lights the frame, and the host's reports reach the
// window's props.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/dock_windows.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// `make(args)` creates a 300 x 200 window at (0, 0) holding a content
// panel named "body"; `heard()` gives what its event props were called with.
constexpr const char* kWindow = R"(
  Window = require 'components.basic.window'
  ui.create(ui.window{id = 'main'}, 'main')
  got = {}
  function rec(name)
    return function(...)
      local t = {name}
      for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
      got[#got + 1] = table.concat(t, ' ')
    end
  end
  function make(args)
    args.layout = {width = 300, height = 200, position = {0, 0}}
    args[1] = ui.panel{name = 'body', layout = {grow_width = 1, grow_height = 1}}
    root, outer = ui.create(Window(args), args.id)
    tick()
  end
  function heard() local s = table.concat(got, '; ') got = {} return s end
)";

// The base and the two host objects are built before the constructor's body runs, so the input
// injector and the dock windows already exist when the Lua helpers in `kWindow` are loaded.
struct WindowState : LibraryState {
  WindowState() { run(kWindow); }
  // Builds a Lua lookup below the global `root`, so after a new `make` it reads the new window.
  // `name` is placed between single quotes and must not contain one.
  std::string at(const std::string& name, const std::string& path) {
    return read("find(root, '" + name + "')", path);
  }
  host::InputInjector input{*state, controls, stand_ins.screen};
  host::DockWindows windows{*state, controls};
};

TEST(Window, TitleDefaultsReachTheHostWindowAndTheTitleBar) {
  WindowState t;
  t.run("make{}");
  EXPECT_EQ(t.read("root", "title_name"), "\"这是标题栏啊啊啊\"");
  EXPECT_EQ(t.read("root", "title_icon"), "\"edit\"");
  EXPECT_EQ(t.read("root", "fixed"), "false");
  // Lua counts children from 1, so this is the second child of the title row, the one that carries
  // the text.
  EXPECT_EQ(t.read("find(root, 'window_title').child[2]", "text"), "\"这是标题栏啊啊啊\"");
  EXPECT_EQ(t.eval("tostring(find(root, 'body') ~= nil)"), "true");
  EXPECT_EQ(t.at("window_bar_end", "layout.width"), "30");

  // The old window is removed before `make` overwrites `root`; afterwards no global would lead to
  // it.
  t.run("root:remove() make{title_name = 'Tools', title_icon = 'close', show_title_icon_text = false}");
  EXPECT_EQ(t.read("root", "title_name"), "\"Tools\"");
  EXPECT_EQ(t.read("find(root, 'window_title').child[2]", "text"), "\"Tools\"");
  EXPECT_EQ(t.at("window_title_bar", "show"), "true");
  EXPECT_EQ(t.at("window_title_strip", "show"), "false") << "only the drag handle stays";

  t.run("root:remove() make{show_title = false}");
  EXPECT_EQ(t.at("window_title_bar", "show"), "false");
}

TEST(Window, FixedDecidesWhetherTheInnerLayersTakeInput) {
  struct Case {
    const char* args;
    const char* fixed;
    const char* inner_static;
  };
  // `args` is both the label of a failure and the Lua argument: "make" + "{fixed = true}" runs as
  // `make{fixed = true}`. For the four layers below, `static` comes out as the opposite of
  // `fixed`.
  for (const Case& c : {Case{"{}", "false", "true"}, Case{"{fixed = true}", "true", "false"}}) {
    WindowState t;
    t.run(std::string("make") + c.args);
    EXPECT_EQ(t.read("root", "fixed"), c.fixed) << c.args;
    for (const char* layer : {"window_focus", "window_title_bar", "window_title_strip", "window_bar_end"}) {
      EXPECT_EQ(t.at(layer, "static"), c.inner_static) << c.args << " " << layer;
    }
    EXPECT_EQ(t.at("window_title_row", "static"), "false") << "the text row always takes input";
    EXPECT_EQ(t.at("window_content", "static"), "false") << "the content always takes input";
  }
}

// The order matters: press, release, theme change, then a click elsewhere. Each step checks that
// the frame's colour moves only with the focus, while the title strip follows the theme at once.
TEST(Window, TheFocusLightsTheFrameAndThemesLeaveTheHighlight) {
  WindowState t;
  t.run("make{fixed = true} frame = find(root, 'window_frame') strip = find(root, 'window_title_strip')");
  // `%q` puts quotes round the colour, which gives it the same form as a string returned by
  // `read`, so the two can be compared directly.
  t.run("function theme(key) return string.format('%q', themes.get_current_theme()[key]) end");
  EXPECT_EQ(t.read("frame", "color"), "none") << "no highlight before the first focus change";
  EXPECT_EQ(t.read("strip", "color"), t.eval("theme('dialog_title_bar_color')"));
  // Inner layers cover the wrapper: its press is handed to it directly.
  t.run("find(root, 'window_focus').event.on_mouse_down(0)");
  // The window covers 300 x 200 from (0, 0), so (900, 900) lies outside it. Letting go there ends
  // the press without taking the highlight away.
  t.input.release(900, 900);
  // Taken before the theme changes, so the later comparison is with the old theme's colour and not
  // with whatever the light theme has under that key.
  const std::string lit = t.eval("theme('color_regular_2')");
  EXPECT_EQ(t.read("frame", "color"), lit);
  t.run("themes.change_theme('light') tick()");
  EXPECT_EQ(t.read("strip", "color"), t.eval("theme('dialog_title_bar_color')"));
  EXPECT_EQ(t.read("frame", "color"), lit) << "the highlight waits for the next focus change";
  // A whole click outside, unlike the bare release above, takes the focus away. The frame then
  // becomes transparent; it does not return to the "none" it had at first.
  t.input.click(900, 900);
  EXPECT_EQ(t.read("frame", "color"), "\"rgba(0,0,0,0)\"");
}

TEST(Window, HostReportsReachThePropsReadAtTheTimeOfTheEvent) {
  WindowState t;
  // `bind` ties the release event to the field `release` of `outer`. That field is still unset
  // here, which lets the test first release with no handler and then again after assigning one.
  t.run(R"(make{id = 'side', dock_target = 'main', dock_type = 'left', dock_width = 300,
                on_virtual_window_dock = rec('dock'),
                on_virtual_window_enter_foreground = rec('front'),
                on_virtual_window_enter_background = rec('back'),
                bind = {on_virtual_window_release = 'release'}})");
  EXPECT_EQ(t.read("root", "dock_target"), "\"main\"");
  EXPECT_EQ(t.read("root", "dock_type"), "\"left\"");
  EXPECT_EQ(t.read("root", "dock_width"), "300");
  EXPECT_TRUE(t.windows.dock("side"));
  // `heard()` also empties the list, so each check sees only what was reported since the one
  // before.
  EXPECT_EQ(t.eval("heard()"), "dock main left");
  EXPECT_TRUE(t.windows.release("side"));
  EXPECT_EQ(t.eval("heard()"), "") << "no release prop set: the default does nothing";
  t.run("outer.release = rec('release')");
  EXPECT_TRUE(t.windows.dock("side"));
  EXPECT_TRUE(t.windows.release("side"));
  EXPECT_EQ(t.eval("heard()"), "dock main left; release");
  EXPECT_TRUE(t.windows.bring_to_front("main"));
  EXPECT_TRUE(t.windows.bring_to_front("side"));
  // The recorders belong to 'side' alone, so raising 'main' adds nothing, and raising 'side' adds
  // the single entry.
  EXPECT_EQ(t.eval("heard()"), "front");
}

}  // namespace
