// The guarded callback tables and the error reporter.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

struct GuardTest : ::testing::Test {
  // Start-up may log lines of its own, so the log is emptied here and the tests can count error
  // lines from zero.
  GuardTest() { state.start_up(); state.logs.clear(); }
  TestState state;
};

// The guard cuts a longer result list to one value but does not pad an empty one: a callback that
// returns nothing still gives zero results, not a nil.
TEST_F(GuardTest, GuardedCallbackGivesOnlyItsFirstResult) {
  state.run("game_events.three = function() return 1, 2, 3 end");
  EXPECT_EQ(state.eval("select('#', game_events.three())"), "1");
  EXPECT_EQ(state.eval("game_events.three()"), "1");
  state.run("game_events.none = function() end");
  EXPECT_EQ(state.eval("select('#', game_events.none())"), "0");
}

// The reporter logs the error value by itself, then the same value followed by the stack. Level 0
// in error() keeps Lua from putting a source position before the text, so the first line can be
// compared whole.
TEST_F(GuardTest, ErrorGivesNothingAndTwoErrorLines) {
  state.run(R"(
    ui_events.on_custom_click = function(id) error('bad click ' .. id, 0) end
    n = select('#', ui_events.on_custom_click(7))
  )");
  EXPECT_EQ(state.eval("n"), "0");
  const auto errors = state.lines(host::Level::error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "bad click 7");
  EXPECT_EQ(errors[1].rfind("bad click 7\nstack traceback:", 0), 0u) << errors[1];
}

// A traceback can only be appended to text. An error object is turned into text through its
// __tostring instead, so both lines read the same.
TEST_F(GuardTest, NonTextErrorValueIsLoggedWithoutStack) {
  state.run("game_events.f = function() error(setmetatable({}, {__tostring = function() return 'obj' end})) end");
  state.run("game_events.f()");
  EXPECT_EQ(state.lines(host::Level::error), (std::vector<std::string>{"obj", "obj"}));
}

// Only the first store under a name is wrapped. The second store replaces the wrapper with the
// plain function, so pcall sees the raw error and nothing reaches the reporter.
TEST_F(GuardTest, StoringUnderAHeldNameLeavesItUnguarded) {
  state.run(R"(
    game_events.on_key_down = function() error('first', 0) end
    game_events.on_key_down = function() error('second', 0) end
    ok, err = pcall(game_events.on_key_down)
  )");
  EXPECT_EQ(state.eval("ok"), "false");
  EXPECT_EQ(state.eval("err"), "second");
  EXPECT_TRUE(state.lines(host::Level::error).empty());
}

// The two frame callbacks leave the counter alone, whether a script calls them or a frame runs.
// The count of 2 comes from ok and bad, so a call that raises is counted too.
TEST_F(GuardTest, CounterCountsGuardedCallsButNotFrameCallbacks) {
  state.run(R"(
    game_events.on_update = function() end
    game_events.on_post_update = function() end
    game_events.ok = function() end
    ui_events.bad = function() error('x') end
    game_events.on_update(); game_events.on_post_update()
    game_events.ok(); ui_events.bad()
  )");
  EXPECT_EQ(state.eval("base.callback_info().callback"), "2");
  state.driver->frame(16);
  EXPECT_EQ(state.eval("base.callback_info().callback"), "2");
}

// The function is stored before base.error is replaced, so a guard that kept the reporter from the
// time of the store would log here and leave seen unset.
TEST_F(GuardTest, ReporterIsLookedUpAtEachCall) {
  state.run(R"(
    game_events.f = function() error('boom', 0) end
    base.error = function(e) seen = e end
    game_events.f()
  )");
  EXPECT_EQ(state.eval("seen"), "boom");
  EXPECT_TRUE(state.lines(host::Level::error).empty());
}

// Every guarded path hands the error to base.error as it is when the error
// is raised: the framework's reporter (two lines, the stack starting where
// the error was raised), a script's own, or none (the value logged once).
// A reporter that raises in turn leaves both errors logged, once each.
TEST(GuardPaths, EachPathReportsThroughTheReporterOfTheMoment) {
  // The entries "host_call()" and "timer" are only marks that the loop below tests for; the other
  // three are Lua code that is run as it stands.
  const char* const paths[] = {
      "game_events.f()",
      "host_call()",
      "base.event_notify(obj, 'ev')",
      "base.event_dispatch(obj, 'ev')",
      "timer",
  };
  // Each row pairs a chunk that sets up base.error with the error lines it must lead to. An empty
  // list means that the script's own reporter took the error, which is then checked through the
  // global seen.
  const struct {
    const char* reporter;
    std::vector<std::string> lines;
  } reporters[] = {
      {"", {"boom", "boom\nstack traceback:\n\t[C]: in function 'error'"}},
      {"base.error = function(e) seen = e end", {}},
      {"base.error = nil", {"boom"}},
      {"base.error = function() error('in handler', 0) end", {"boom", "error in the error reporter: in handler"}},
  };
  for (const char* path : paths) {
    for (const auto& r : reporters) {
      // Each pair gets a fresh state, because a replaced base.error and the global seen would
      // otherwise carry over into the next pair.
      TestState state;
      state.start_up();
      state.run(R"(
        game_events.f = function() error('boom', 0) end
        obj = {}
        base.event_register(obj, 'ev', function() error('boom', 0) end)
      )");
      state.logs.clear();
      state.run(r.reporter);
      if (std::string(path) == "host_call()") {
        EXPECT_TRUE(state.state->callback("game_events", "f").ok);
      } else if (std::string(path) == "timer") {
        // A wait of 1 is due within the frame of 16, and the empty result of frame() shows that
        // the error did not travel on to the host.
        state.run("base.wait(1, function() error('boom', 0) end)");
        EXPECT_TRUE(state.driver->frame(16).empty());
      } else {
        state.run(path);
      }
      auto lines = state.lines(host::Level::error);
      // The rest of the stack differs from path to path, so the second line is cut to the length
      // of the expected one. When two lines were not expected it is cut to nothing, and the
      // comparison still fails on the number of lines.
      if (lines.size() == 2) lines[1] = lines[1].substr(0, r.lines.size() == 2 ? r.lines[1].size() : 0);
      EXPECT_EQ(lines, r.lines) << path << " with " << r.reporter;
      if (r.lines.empty()) {
        EXPECT_EQ(state.eval("seen"), "boom") << path;
      }
    }
  }
}

// The first co() stops inside the guarded callback and co(21) resumes it, giving 21 * 2 = 42. A
// guard that called the function from C without a continuation would fail here, since Lua cannot
// yield across such a call.
TEST_F(GuardTest, GuardedCallbackMaySuspendInACoroutine) {
  state.run(R"(
    game_events.waits = function() return coroutine.yield() * 2 end
    co = coroutine.wrap(function() result = game_events.waits() end)
    co(); co(21)
  )");
  EXPECT_EQ(state.eval("result"), "42");
}

// The second store leaves on_update unguarded, so its error gets past the guard to the host. The
// frame then returns it, the state counts it, and it is logged once instead of as the reporter's
// two lines.
TEST_F(GuardTest, HostCallbackErrorsThatEscapeAreLoggedAndCounted) {
  state.run(R"(
    game_events.on_update = function() end
    game_events.on_update = function() error('unguarded', 0) end
  )");
  const auto errors = state.driver->frame(16);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("unguarded", 0), 0u);
  EXPECT_EQ(state.state->escaped_errors(), 1);
  ASSERT_EQ(state.lines(host::Level::error).size(), 1u);
}

TEST_F(GuardTest, HostCallOfAGuardedCallbackIsGuardedAndCounted) {
  // A name the framework itself does not store, so this is its first store.
  state.run("game_events.on_host_test_call = function(k) last = k error('bad key', 0) end");
  // The call counts as ok although the callback raised: the guard ended the error and the host
  // only sees an empty result.
  EXPECT_TRUE(state.state->callback("game_events", "on_host_test_call", "A").ok);
  EXPECT_EQ(state.eval("last"), "A");
  EXPECT_EQ(state.lines(host::Level::error).size(), 2u);
  EXPECT_EQ(state.eval("base.callback_info().callback"), "1");
  // Without a reporter the guard still swallows the error, and logs it once.
  state.run("base.error = nil");
  EXPECT_TRUE(state.state->callback("game_events", "on_host_test_call", "B").ok);
  // Two lines from the reporter for "A" plus one from the guard alone for "B" make three.
  EXPECT_EQ(state.lines(host::Level::error).size(), 3u);
  EXPECT_EQ(state.state->escaped_errors(), 0);
}

// A game_events table made before start-up is taken over as it is. It gets no metatable, so stores
// into it are not intercepted, while ui_events, which did not exist yet, is created with one.
TEST(GuardTables, ExistingTablesStayAndEventIsGameEvents) {
  TestState state;
  state.run("game_events = {kept = true}");
  state.start_up();
  EXPECT_EQ(state.eval("game_events.kept"), "true");
  EXPECT_EQ(state.eval("getmetatable(game_events)"), "nil");
  EXPECT_EQ(state.eval("base.event == game_events"), "true");
  EXPECT_EQ(state.eval("getmetatable(ui_events) ~= nil"), "true");
}

}  // namespace
