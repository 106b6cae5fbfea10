// The framework's modules call each other natively: a script that replaces
// a member of `base` (or the global `require`) does not change what the
// framework's own calls do.
#include "test_state.hpp"

namespace {

TEST(ModuleCalls, AReplacedMemberDoesNotReachTheFrameworksOwnCalls) {
  struct Case {
    const char* member;  // replaced by a function that raises
    const char* action;  // sets `result`, at once or over the frames below
    const char* expected;
  };
  const Case cases[] = {
      {"base.wait", "coroutine.async(function() co.sleep(10) result = 'slept' end)", "slept"},
      {"base.next", "coroutine.async(function() co.sleep_one_frame() result = 'next' end)",
       "next"},
      {"base.next", "coroutine.async_next(function(v) result = v end, 'later')", "later"},
      {"base.event_notify",
       "base.game:event('加载地图', function(_, map) result = map end) "
       "game_events.on_game_start('sample')",
       "sample"},
      {"require", "loader('Res/script/common/init') result = type(json.encode)", "function"},
      {"base.ui.gui.set_layout",
       "base.screen:enable_safe_area(false) result = 'margin set'", "margin set"},
  };
  for (const Case& c : cases) {
    testing_support::TestState state;
    state.start_up();
    state.run("co = require 'Res/script/common/base/co'; loader = require");
    state.run(std::string(c.member) + " = function() error('replaced member called') end");
    state.run(c.action);
    for (int i = 0; i < 3; ++i) state.driver->frame(16);
    EXPECT_EQ(state.eval("tostring(result)"), c.expected) << c.member << ": " << c.action;
    for (const auto& line : state.lines(host::Level::error)) ADD_FAILURE() << c.member << ": " << line;
  }
}

}  // namespace
