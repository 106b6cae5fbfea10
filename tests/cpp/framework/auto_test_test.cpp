// The tracer's hook on real calls, and the automated-test hooks: the test
// id check, profile descriptions and marks.
#include "test_state.hpp"

namespace {

using StateSetup = testing_support::Setup;
using testing_support::TestState;

TEST(Tracer, HooksCallsOfTheStartingThreadIntoATree) {
  TestState state;
  state.start_up();
  state.run(R"(
    local tracer = require 'Res/script/common/base/tracer'
    local function leaf() return 1 end
    local function twice() leaf(); leaf() end
    t = tracer.new({filter = function() return true end})
    t:start()
    for _ = 1, 3 do twice() end
    leaf()
    coroutine.wrap(function() leaf() end)()  -- another coroutine: not traced
    t:finish()
  )");
  // The report is taken from the last log line, so `t:finish()` has to stay the last thing in the
  // chunk that logs.
  const auto printed = state.logs.lines();
  ASSERT_FALSE(printed.empty());
  const std::string report = printed.back().text;
  // Calls inside the chunk: twice three times, leaf twice per twice call,
  // leaf once directly.
  EXPECT_NE(report.find(" twice:4"), std::string::npos) << report;
  EXPECT_NE(report.find("-- leaf:3"), std::string::npos) << report;
  // Finds the node's line and returns its last tab-separated field, the call count. The space
  // added to the name keeps "twice:4" from matching "twice:40", and a name that is not found gives
  // "missing" rather than an exception from `substr`.
  auto count_of = [&](const std::string& name) {
    const size_t at = report.find(name + " ");
    if (at == std::string::npos) return std::string("missing");
    const size_t end = report.find("\r\n", at);
    const std::string line = report.substr(at, end == std::string::npos ? end : end - at);
    return line.substr(line.rfind('\t') + 1);
  };
  EXPECT_EQ(count_of(" twice:4"), "3");
  // Three calls of `twice` with two of `leaf` in each add up to 6 on one node, because repeated
  // calls under the same parent share it.
  EXPECT_EQ(count_of("-- leaf:3"), "6");
  // The direct call has a node of its own at the top level, told apart by the line break in front
  // of it. The search starts on the "\n", past the "\r", so the next "\r\n" found is the end of
  // this line.
  EXPECT_EQ(count_of("\n leaf:3").find("missing"), std::string::npos);
  // `twice` runs at depth 1 and the `leaf` it calls at depth 2.
  EXPECT_EQ(state.eval("t.depth.max"), "2");
  // With the default filter, 0 ms nodes are left out.
  state.run("t.filter = nil; t:output()");
  EXPECT_EQ(state.logs.lines().back().text, "");
}

// Three tracers are used: `t` for a full run, `shallow` for a limit set after the start, and
// `by_hand` for hook events sent without starting. `child` finds a node by the function's name
// alone, so these checks do not depend on line numbers.
TEST(Tracer, ScriptsReadTheTreeAndTheDepthsAsTheyGrow) {
  TestState state;
  state.start_up();
  state.run(R"(
    local tracer = require 'Res/script/common/base/tracer'
    function child(node, prefix)
      for name, c in pairs(node.children) do
        if name:find('^' .. prefix .. ':') then return c end
      end
    end
    local function leaf() return 1 end
    local function twice() leaf(); leaf() end
    local function probe() seen = {t.depth.current, t.depth.max, t.current.name, t.current.count} end
    t = tracer.new({filter = function() return true end})
    t:start()
    at_start = t.current == t.tree
    for _ = 1, 3 do twice() end
    probe()
    t:finish()
    -- a limit written while it runs is the tree's limit from then on
    shallow = tracer.new({filter = function() return true end})
    shallow:start()
    shallow.depth.limit = 1
    twice()
    shallow:finish()
    -- the event step by hand names the function that called it
    by_hand = tracer.new()
    by_hand:__hook('call')
    by_hand:__hook('return')
  )");
  EXPECT_EQ(state.eval("tostring(at_start)"), "true");
  // Inside `probe` the current depth is 1, but the maximum is still 2 from the earlier `twice` and
  // `leaf`. The node's name is shortened to 'probe' when it matches; otherwise the real name shows
  // up in the failure.
  EXPECT_EQ(state.eval("table.concat({seen[1], seen[2], seen[3]:match('^probe:') and 'probe' or seen[3], seen[4]}, ' ')"),
            "1 2 probe 1")
      << "depth and the current node while the traced code runs";
  // The root: an empty name, count and stopwatch; below it, node records.
  EXPECT_EQ(state.eval("tostring(t.tree.name) .. tostring(t.tree.count) .. tostring(t.tree.profiler)"), "nilnilnil");
  EXPECT_EQ(state.eval("t.current == t.tree"), "true") << "finish makes the root current";
  EXPECT_EQ(state.eval("child(t.tree, 'twice').count .. ' ' .. child(child(t.tree, 'twice'), 'leaf').count"), "3 6");
  // Links run both ways: a node found through `children` names the node above it as `parent`, up
  // to the root.
  EXPECT_EQ(state.eval("child(child(t.tree, 'twice'), 'leaf').parent == child(t.tree, 'twice')"), "true");
  EXPECT_EQ(state.eval("child(t.tree, 'twice').parent == t.tree"), "true");
  EXPECT_EQ(state.eval("child(t.tree, 'twice').name:match('^twice:%d+$') ~= nil"), "true");
  EXPECT_EQ(state.eval("math.type(child(t.tree, 'twice').profiler:get_used())"), "integer");
  EXPECT_EQ(state.eval("tostring(child(t.tree, 'twice').profiler.finished)"), "true");
  // process: the report's step, for a children map at a level.
  state.run("t:output()");
  // `output` has to run first, since its log line is the text that `process` is compared with.
  const std::string report = state.logs.lines().back().text;
  EXPECT_EQ(state.eval("t:process(t.tree.children, 0)"), report);
  // Level 1 puts two dashes before the name, and the text starts with the line break. The `%`
  // signs only escape the dashes in the Lua pattern.
  EXPECT_EQ(state.eval("t:process(child(t.tree, 'twice').children, 1):match('^\\r\\n%-%- leaf:') ~= nil"), "true");
  EXPECT_EQ(state.eval("t:process({fake = {name = 'x', children = {}}}, 0)"), "") << "only the tracer's own nodes";
  // With a limit of 1, `twice` at depth 1 is recorded and `leaf` at depth 2 is not, although the
  // limit was written after `start`.
  EXPECT_EQ(state.eval("child(child(shallow.tree, 'twice'), 'leaf') == nil"), "true");
  EXPECT_EQ(state.eval("child(shallow.tree, 'twice').count"), "1");
  // One call and one return bring the depth to 1 and back to 0, while the maximum stays at 1. The
  // node made this way is named 'null'.
  EXPECT_EQ(state.eval("child(by_hand.tree, 'null').count .. ' ' .. by_hand.depth.max .. ' ' .. by_hand.depth.current"),
            "1 1 0");
}

// The fake has the tracer's metatable, so `start` is found on it, but it is a plain table with no
// tracer behind it. The method must therefore check `self` and raise a Lua error, which `pcall`
// turns into `false` and a message.
TEST(Tracer, AStrippedRecordIsAnErrorNotACrash) {
  TestState state;
  state.run(R"(
    local t = require('Res/script/common/base/tracer').new()
    local fake = setmetatable({}, getmetatable(t))
    ok, err = pcall(fake.start, fake)
  )");
  EXPECT_EQ(state.eval("tostring(ok) .. ' ' .. tostring(err):match('not a tracer')"),
            "false not a tracer");
}

TEST(AutoTest, TheTestIdCheckWarnsAndAnswers) {
  // The second value has 13 digits after the underscore and the third has 14, which is what the
  // yyyymmddhhmmss form takes.
  struct Case {
    const char* value;  // null: not given
    bool valid;
    const char* warning;
  } cases[] = {
      {nullptr, false, "no test_id provided in cmdline."},
      {"sample_2026123114250", false, "test_id not follow format [test_map]_[yyyymmddhhmmss]"},
      {"sample_20261231142500", true, nullptr},
  };
  for (const auto& c : cases) {
    StateSetup setup;
    if (c.value) setup.args = {{"test_id", c.value}};
    TestState state(setup);
    // The id comes from the command line. The argument passed here has no effect: the first case
    // still warns that no id was provided.
    state.run("checked = require('Res/script/common/auto_test').check_test_id('ignored')");
    EXPECT_EQ(state.eval("tostring(checked)"), c.valid ? "true" : "false");
    const auto warnings = state.lines(host::Level::warn);
    if (c.warning) {
      // Stops the test when there is no warning, since the next line reads the first element.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], c.warning);
    } else {
      EXPECT_TRUE(warnings.empty());
    }
  }
}

// The `editor_server_debug` argument is what turns the marks on here. Descriptions are used up in
// order, one for each mark.
TEST(AutoTest, MarksFollowCtrlThenDotWithTheirDescriptions) {
  TestState state(StateSetup{.args = {{"editor_server_debug", ""}}});
  state.start_up();
  state.run(R"(
    auto_test = require 'Res/script/common/auto_test'
    auto_test.set_profile_desc({'first', 'second'})
    function key(name) base.game:event_notify('按键-按下', name) end
  )");
  EXPECT_EQ(state.lines(host::Level::info).back(), "更新打点描述为[[\"first\",\"second\"]]");
  // Ctrl reports its side key first; a dot alone makes nothing.
  state.run("key('LeftCtrl'); key('Ctrl'); key('.'); key('.'); key('RightCtrl'); key('Ctrl'); key('.')");
  // The key after a mark only clears the count: Ctrl alone then "." makes
  // nothing, a new press with its side key does.
  state.run("key('Ctrl'); key('.')");
  // Of the seven presses, the first dot makes a mark, the second only clears the count, and the
  // third makes the second mark. The Ctrl in the next run is again the key after a mark, so its
  // dot adds nothing and the total stays at 2.
  EXPECT_EQ(state.stand_ins.test_reports.details.size(), 2u);
  state.run("key('LeftCtrl'); key('Ctrl'); key('.')");
  const auto& details = state.stand_ins.test_reports.details;
  ASSERT_EQ(details.size(), 3u);
  EXPECT_EQ(details[0].first, "first");
  EXPECT_EQ(details[1].first, "second");
  // Only two descriptions were set, so the third mark falls back to the default text.
  EXPECT_EQ(details[2].first, "打点描述");
  state.driver->frame(16);
  std::vector<std::string> printed;
  // `rfind` at position 0 tests for a prefix. The earlier line about updated descriptions has the
  // same word further in, so it is not counted as a mark.
  for (const auto& line : state.logs.lines())
    if (line.printed && line.text.rfind("打点", 0) == 0) printed.push_back(line.text);
  EXPECT_EQ(printed, (std::vector<std::string>{"打点1", "打点2", "打点3"}));
}

// Loads the same module but without the debug argument, so the key events must leave the report
// list empty.
TEST(AutoTest, MarksAreNotSetUpWithoutDebuggingOrReplay) {
  TestState state;
  state.start_up();
  state.run(R"(
    require 'Res/script/common/auto_test'
    base.game:event_notify('按键-按下', 'Ctrl')
    base.game:event_notify('按键-按下', '.')
  )");
  EXPECT_TRUE(state.stand_ins.test_reports.details.empty());
}

}  // namespace
