// The developer console in a started-up state: typed lines, the opening
// gesture on the virtual clock, the line toggle, the panel and its readout,
// the remote-debugger starter and the output panel.
#include <cmath>

#include "test_state.hpp"

namespace {

using StateSetup = testing_support::Setup;
using testing_support::TestState;

struct ConsoleState : TestState {
  explicit ConsoleState(StateSetup setup = {}) : TestState(std::move(setup)) {
    start_up();
    run(R"(
      console = require 'Res/script/common/base/console'
      ui = base.ui
      line = ui.bind.console
      panel = ui.bind.__cmd_panel
      function key(name) base.game:event_notify('按键-按下', name) end
      function type_line(text) ui.list.console.event.on_input(text, false) end
      function enter(text) type_line(text); key('Enter') end
    )");
    driver->frame(16);
  }

  std::vector<std::pair<host::DevSwitch, std::vector<double>>>& switched() {
    return stand_ins.switches.applied;
  }
};

// Whether one of the lines holds the text.
bool holds(const std::vector<std::string>& lines, const char* text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(Console, TypedLinesRunCommandsOrScriptText) {
  struct Case {
    const char* line;
    const char* check;  // an expression that must give "true" afterwards
    const char* alert;  // a text an alert-level line must hold, or null for none
    const char* error;  // a text an error line must hold, or null
  } cases[] = {
      {"lua 'ran=1'", "ran == 1", nullptr, nullptr},
      {"ran=2", "ran == 2", nullptr, nullptr},  // no spaces: script text
      // A first word naming no command runs alone; its arguments are still
      // evaluated ("=" fails and is reported) and dropped.
      {"ran = 3", "ran == nil", "near <eof>", "unexpected symbol near '='"},
      {"", "true", nullptr, nullptr},
      {"lua", "true", nullptr, "needs a text"},  // a command given no text
      {"lua error('boom')", "true", nullptr, "boom"},
  };
  for (const auto& c : cases) {
    ConsoleState state;
    state.run(std::string("enter([==[") + c.line + "]==])");
    EXPECT_EQ(state.eval(c.check), "true") << c.line;
    const auto alerts = state.lines(host::Level::alert);
    if (c.alert) {
      EXPECT_TRUE(holds(alerts, c.alert)) << c.line;
    } else {
      EXPECT_TRUE(alerts.empty()) << c.line << ": " << alerts.front();
    }
    if (c.error) {
      EXPECT_TRUE(holds(state.lines(host::Level::error), c.error)) << c.line;
    }
    // The line is hidden and emptied after every Enter.
    EXPECT_EQ(state.eval("tostring(line.show) .. '|' .. line.text"), "false|") << c.line;
  }
}

TEST(Console, ArgumentsAreExpressionsPassedOnToTheHost) {
  ConsoleState state;
  state.run("enter('set_logic_view 1280 720')");
  ASSERT_EQ(state.switched().size(), 1u);
  EXPECT_EQ(state.switched()[0].first, host::DevSwitch::logic_view);
  EXPECT_EQ(state.switched()[0].second, (std::vector<double>{1280, 720}));

  state.run("enter('set_logic_view 1280 (')");
  ASSERT_EQ(state.switched().size(), 2u);
  EXPECT_EQ(state.switched()[1].second[0], 1280);
  EXPECT_TRUE(std::isnan(state.switched()[1].second[1]));

  // "map": a quoted word is a text, a bare word the global of that name.
  // Without a word, and from its button, it passes no name at all.
  const auto errors = state.lines(host::Level::error).size();
  state.run("some_map = 'from_global'; enter(\"map 'quoted'\"); enter('map some_map'); enter('map')");
  state.run("ui.list.___cmd__map.event.on_click(0, 1, 1)");
  std::vector<std::vector<std::string>> maps;
  for (const auto& call : state.stand_ins.lobby.calls())
    if (call.name == "set_test_map") maps.push_back(call.args);
  EXPECT_EQ(maps, (std::vector<std::vector<std::string>>{{"quoted"}, {"from_global"}, {}, {}}));
  EXPECT_EQ(state.lines(host::Level::error).size(), errors);

  state.run("enter('fps144'); enter('render_high'); enter('get_ren_quali')");
  EXPECT_EQ(state.switched().back().first, host::DevSwitch::max_frame_rate);
  EXPECT_EQ(state.switched().back().second, (std::vector<double>{144}));
  EXPECT_EQ(state.stand_ins.renderer.quality, 2);
  EXPECT_EQ(state.lines(host::Level::info).back(), "render quality:2");
}

TEST(Console, OneFlagServesF10TheTypedToggleAndItsButton) {
  ConsoleState state;
  auto shown = [&] { return state.eval("tostring(line.show)"); };
  state.run("key('F10')");
  EXPECT_EQ(shown(), "true");
  EXPECT_EQ(state.eval("tostring(line.focus)"), "true");
  state.run("enter('x_=1')");  // hides the line, the flag stays on
  EXPECT_EQ(shown(), "false");
  state.run("key('F10')");
  EXPECT_EQ(shown(), "false");
  state.run("ui.list.___cmd__toggle_console.event.on_click(0, 1, 1)");
  EXPECT_EQ(shown(), "true");
  state.run("command.toggle_console()");
  EXPECT_EQ(shown(), "false");
}

TEST(Console, TheGestureOpensThePanelOnTheMonotonicClock) {
  ConsoleState state;
  auto click = [&](double after_ms) {
    state.clock.advance_ms(after_ms);
    state.run("ui.list.backdoor.event.on_click(0, 1, 1)");
  };
  for (int i = 0; i < 9; ++i) click(400);
  click(600);  // restarts the count
  for (int i = 0; i < 8; ++i) click(500);
  EXPECT_EQ(state.eval("tostring(panel.show)"), "false");
  EXPECT_EQ(state.lines(host::Level::info).back(), "cmd click time_span 0.5");
  click(500);
  EXPECT_EQ(state.eval("tostring(panel.show) .. ' ' .. tostring(ui.bind.backdoor.show)"),
            "true false");
  // The panel's tab slides it aside and back.
  state.run("ui.list.__cmd_panel.child[1].event.on_click(0, 1, 1)");
  EXPECT_EQ(state.eval("panel.translate[1] .. ',' .. panel.translate[2]"), "-0.1,0");
  state.run("command['关控制台']()");
  EXPECT_EQ(state.eval("tostring(panel.show)"), "false");
}

TEST(Console, ThePanelHoldsOneButtonPerCommandAndTheTabShowsTheReadout) {
  ConsoleState state;
  state.stand_ins.frame_stats.fps = 58;
  state.stand_ins.frame_stats.ping_ms = 35;
  state.stand_ins.frame_stats.calls = 120;
  state.driver->frame(16);
  EXPECT_EQ(state.eval("#ui.list.__cmd_panel.child"), "2");  // the tab, the column
  EXPECT_EQ(state.eval("#ui.list.__cmd_pannel_inner.child"), "64");
  EXPECT_EQ(state.eval("ui.list.__cmd_pannel_inner.child[1].text"), "清缓存");
  EXPECT_EQ(state.eval("panel.tab_text"), "fps:58\nping:35\ndraw call:120");
  // A button runs its command with no arguments.
  state.run("ui.list['___cmd__skin_type=2'].event.on_click(0, 1, 1)");
  EXPECT_EQ(state.switched().back().first, host::DevSwitch::skin_type);
  EXPECT_EQ(state.switched().back().second, (std::vector<double>{2}));
}

TEST(Console, StartsWithThePanelOpenUnderInnerEditorDebugging) {
  ConsoleState state(StateSetup{.args = {{"inner", ""}, {"editor_server_debug", ""}}});
  EXPECT_EQ(state.eval("tostring(panel.show) .. ' ' .. tostring(ui.bind.backdoor.show)"),
            "true false");
  EXPECT_EQ(state.eval("panel.translate[1]"), "-0.1");
}

TEST(Console, TheEditorHostHasNoHiddenButtonButTheRestWorks) {
  ConsoleState state(StateSetup{.info = {.kind = host::StateKind::editor}});
  EXPECT_EQ(state.eval("tostring(ui.list.backdoor)"), "nil");
  state.run("enter('lua \"ran=1\"')");
  EXPECT_EQ(state.eval("ran"), "1");
}

TEST(Console, F11ReloadsOnlyOnWindows) {
  for (const char* platform : {"Windows", "Android"}) {
    ConsoleState state(StateSetup{.info = {.platform = platform}});
    state.run("reloads = 0; register_reload_event('count', function() reloads = reloads + 1 end)");
    state.run("key('F11')");
    EXPECT_EQ(state.eval("reloads"), std::string(platform) == "Windows" ? "1" : "0") << platform;
  }
}

TEST(Debugger, ListensOnTheLoopbackPortOnWindowsOnly) {
  for (const char* platform : {"Windows", "Android"}) {
    TestState state(StateSetup{.info = {.platform = platform}});
    state.run("require 'Res/script/common/base/debugger'(true)");
    const auto& debugger = state.stand_ins.debugger;
    const bool windows = std::string(platform) == "Windows";
    EXPECT_EQ(debugger.listening(), windows) << platform;
    if (windows) {
      EXPECT_EQ(debugger.address, "127.0.0.1");
      EXPECT_EQ(debugger.port, 4278);
      EXPECT_TRUE(debugger.waited && debugger.started);
    }
  }
}

TEST(Output, LinesAccumulateAndErrorsAreRed) {
  TestState state;
  state.start_up();
  state.run(R"(
    out = require 'Res/script/common/base/output'
    out.info('one')
    out.error('two')
  )");
  EXPECT_EQ(state.eval("base.ui.bind.____output.text"), "\r\none\r\n<#FF0000:two:>");
  EXPECT_EQ(state.eval("base.ui.bind.____output.scroll"), "1");
}

}  // namespace
