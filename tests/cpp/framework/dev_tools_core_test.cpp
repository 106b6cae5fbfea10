// The plain parts of the developer tools: the typed line, the opening
// gesture, the test id and the tracer's call tree and report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/auto_test/test_id.hpp"
#include "framework/console/commands.hpp"
#include "framework/console/typed_line.hpp"
#include "framework/tracer/call_tree.hpp"

namespace {

using framework::console::Gesture;

TEST(TypedLine, SplitsAtRunsOfSpacesWithTheFirstWordAsCommand) {
  struct Case {
    const char* line;
    const char* command;
    std::vector<std::string> arguments;
  } cases[] = {
      {"set_logic_view 1280 720", "set_logic_view", {"1280", "720"}},
      {"  map   'abc'  ", "map", {"'abc'"}},
      {"print('x')", "print('x')", {}},
      {"", "", {}},
      {"   ", "   ", {}},  // no word: the line itself
  };
  for (const auto& c : cases) {
    const auto typed = framework::console::read_line(c.line);
    EXPECT_EQ(typed.command, c.command) << c.line;
    EXPECT_EQ(typed.arguments, c.arguments) << c.line;
  }
}

TEST(Gesture, TenClicksEachWithinHalfASecondOpenAndAPauseRestartsTheCount) {
  Gesture gesture(0);
  double now = 0;
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(gesture.click(now += 500).opens) << i;
  // A pause: this click counts as the first again.
  const auto late = gesture.click(now += 501);
  EXPECT_DOUBLE_EQ(late.span_ms, 501);
  EXPECT_FALSE(late.opens);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(gesture.click(now += 100).opens);
  EXPECT_TRUE(gesture.click(now += 100).opens);
}

TEST(Commands, ThePanelHoldsSixtyFourButtonsAndOneMoreInTheMiniGame) {
  const auto plain = framework::console::console_commands(false);
  const auto wx = framework::console::console_commands(true);
  EXPECT_EQ(plain.size(), 64u);
  EXPECT_EQ(wx.size(), 65u);
  EXPECT_EQ(plain.front().name, "清缓存");
  EXPECT_EQ(wx[2].name, "查看已用空间");
  EXPECT_EQ(plain.back().name, "lua");
}

TEST(TestId, NeedsAMapPartAndExactlyFourteenDigits) {
  struct Case {
    const char* value;
    bool valid;
    const char* map;
  } cases[] = {
      {"sample_20261231142500", true, "sample"},
      {"my_map_20261231142500", true, "my_map"},      // the longest map part
      {"sample_20261231142500-extra", true, "sample"},  // text after the digits
      {"  lead sample_20261231142500", true, "sample"},
      {"sample_2026123114250", false, ""},    // 13 digits
      {"sample_202612311425000", false, ""},  // 15 digits
      {"_20261231142500", false, ""},         // no map part
      {"sample", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    const auto id = framework::auto_test::read_test_id(c.value);
    ASSERT_EQ(id.has_value(), c.valid) << c.value;
    if (id) {
      EXPECT_EQ(id->map, c.map) << c.value;
    }
  }
  const auto id = framework::auto_test::read_test_id("m_20261231142559");
  EXPECT_EQ(framework::auto_test::launch_time_text(*id), "2026-12-31 14:25:59");
}

// main calls a three times and b once; b calls a. The times are inclusive.
TEST(CallTree, CountsCallsPerCallerAndReportsLargestFirst) {
  framework::tracer::CallTree tree;
  tree.start();
  std::int64_t t = 1000;
  tree.on_return(t);  // a return from before the start changes nothing
  EXPECT_EQ(tree.depth(), 0);
  tree.on_call("main:1", t);
  for (int i = 0; i < 3; ++i) {
    tree.on_call("a:5", t);
    tree.on_return(t += 2);
  }
  tree.on_call("b:9", t);
  tree.on_call("a:5", t);
  tree.on_return(t += 10);
  tree.on_return(t += 1);
  tree.on_call("zero:12", t);
  tree.on_return(t);
  tree.finish(t += 3);
  // The column: min(100, 3) * 2 + 20 = 26, padded to 27.
  EXPECT_EQ(tree.report([](double used) { return used > 0; }),
            "\r\n main:1" + std::string(27 - 7, ' ') + "\t20.00ms\t1"
            "\r\n-- b:9" + std::string(27 - 6, ' ') + "\t11.00ms\t1"
            "\r\n---- a:5" + std::string(27 - 8, ' ') + "\t10.00ms\t1"
            "\r\n-- a:5" + std::string(27 - 6, ' ') + "\t6.00ms\t3");
  EXPECT_EQ(tree.max_depth(), 3);
}

TEST(CallTree, CallsBeyondTheLimitCountInTheDeepestNode) {
  framework::tracer::CallTree tree(2);
  tree.start();
  std::int64_t t = 1000;
  tree.on_call("f:1", t);
  tree.on_call("g:2", t);
  tree.on_call("h:3", t);  // depth 3: no node
  tree.on_call("k:4", t);
  tree.on_return(t += 5);
  tree.on_return(t);
  tree.on_return(t += 1);
  tree.on_return(t += 1);
  tree.finish(t);
  const std::string report = tree.report([](double) { return true; });
  // Column: min(2, 4) * 2 + 20 = 24, padded to 25.
  EXPECT_EQ(report, "\r\n f:1" + std::string(25 - 4, ' ') + "\t7.00ms\t1" +
                        "\r\n-- g:2" + std::string(25 - 6, ' ') + "\t6.00ms\t1");
}

}  // namespace
