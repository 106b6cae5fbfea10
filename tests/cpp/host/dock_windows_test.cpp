// The headless host's dockable windows and the editor's undo history.
#include "host/headless/dock_windows.hpp"
#include "host/headless/editor_host.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// Three windows to dock: "main" has no dock target, "side" docks to the left of it, and "pinned"
// has a target but is fixed. Their handlers all write to one shared log.
struct WindowState : TestState {
  WindowState() {
    start_up();
    // rec() logs the event name and its arguments as one entry, such as "dock main left". Counting
    // with select('#', ...) keeps nil arguments, and the extra parentheses cut select() to a
    // single value. seen() joins the entries with "; " and empties the log, so each check sees
    // just the events since the last one.
    run(R"(
      got = {}
      local function rec(name)
        return function(...)
          local t = {name}
          for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
          got[#got + 1] = table.concat(t, ' ')
        end
      end
      local function events()
        return {on_virtual_window_dock = rec('dock'), on_virtual_window_release = rec('release'),
                on_virtual_window_enter_foreground = rec('front'),
                on_virtual_window_enter_background = rec('back')}
      end
      base.ui.create(base.ui.window{id = 'main', title_name = 'Main', event = events()}, 'main')
      base.ui.create(base.ui.window{id = 'side', dock_target = 'main', dock_type = 'left',
                                    dock_width = 300, event = events()}, 'side')
      base.ui.create(base.ui.window{id = 'pinned', dock_target = 'main', dock_type = 'right',
                                    fixed = true, event = events()}, 'pinned')
      function seen() local s = table.concat(got, '; ') got = {} return s end
    )");
    driver->frame(16);
  }
  // This initialiser runs before the constructor body, so the object exists before the script
  // creates any window.
  host::DockWindows windows{*state, controls};
};

TEST(DockWindows, DockReleaseAndLayersAreReportedToTheWindow) {
  WindowState s;
  EXPECT_TRUE(s.windows.dock("side"));
  EXPECT_EQ(s.eval("seen()"), "dock main left");
  ASSERT_TRUE(s.windows.dock_of("side").has_value());
  EXPECT_EQ(s.windows.dock_of("side")->target, "main");

  EXPECT_TRUE(s.windows.release("side"));
  EXPECT_FALSE(s.windows.release("side"));  // not docked any more
  EXPECT_EQ(s.eval("seen()"), "release");

  EXPECT_TRUE(s.windows.bring_to_front("main"));
  EXPECT_TRUE(s.windows.bring_to_front("side"));
  // Already in front, so the call returns false and logs nothing. The log holds "front" for main,
  // then "back" for main and "front" for side: the window losing its place hears first.
  EXPECT_FALSE(s.windows.bring_to_front("side"));
  EXPECT_EQ(s.eval("seen()"), "front; back; front");
  EXPECT_EQ(s.windows.foreground(), "side");
}

TEST(DockWindows, FixedWindowsAndOtherControlsStayPut) {
  WindowState s;
  EXPECT_FALSE(s.windows.dock("pinned"));
  EXPECT_FALSE(s.windows.dock("main"));  // no dock target
  EXPECT_FALSE(s.windows.dock("nothing"));
  // A refused dock sends no event.
  EXPECT_EQ(s.eval("seen()"), "");
}

TEST(EditorUndoRedo, UndoStepsBackRedoForwardANewRecordDropsTheUndone) {
  host::RecordingUndoRedo history;
  std::vector<std::string> ran;
  // The callbacks copy name, since the parameter is gone by the time they run, but share ran by
  // reference.
  auto record = [&](std::string name) {
    return host::UndoRecord{name, "{}", [&ran, name] { ran.push_back("undo " + name); return true; },
                            [&ran, name] { ran.push_back("redo " + name); return true; }};
  };
  EXPECT_FALSE(history.undo());
  history.append(record("a"));
  history.append(record("b"));
  EXPECT_TRUE(history.undo());
  EXPECT_TRUE(history.undo());
  EXPECT_FALSE(history.undo());
  // Both records are undone by now, and redo takes the oldest undone one first, "a", leaving "b"
  // to be dropped by the append.
  EXPECT_TRUE(history.redo());
  history.append(record("c"));  // drops "b"
  EXPECT_FALSE(history.redo());
  EXPECT_TRUE(history.undo());
  EXPECT_EQ(ran, (std::vector<std::string>{"undo b", "undo a", "redo a", "undo c"}));
  // Undoing "c" does not remove it: records() still holds "a" and "c".
  ASSERT_EQ(history.records().size(), 2u);
  EXPECT_EQ(history.records()[1].name, "c");
}

}  // namespace
