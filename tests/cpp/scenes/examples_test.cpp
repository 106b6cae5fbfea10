// The self-checking examples as the start-up runs them under `unit_test`,
// against a loopback page: sixteen examples begin and finish, and the join
// ends with neither value nor error.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "loopback_server.hpp"
#include "runner/run.hpp"
#include "test_state.hpp"

namespace {

using testing_support::LoopbackServer;
using testing_support::TestState;

constexpr const char* kJoin = "unit test multi_pro finish";

int count_lines(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& line : lines) n += line.find(text) != std::string::npos;
  return n;
}

std::vector<std::string> joins(const TestState& s) {
  std::vector<std::string> found;
  for (const auto& line : s.lines(host::Level::info)) {
    if (line.rfind(kJoin, 0) == 0) found.push_back(line);
  }
  return found;
}

// Frames of 16 ms, real time passing between them for the page's answer,
// until the join's line or 30000 ms of frame time.
void run_until_joined(TestState& s) {
  for (int i = 0; i < 30000 / 16 && joins(s).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    s.driver->frame(16);
  }
}

struct Page {
  LoopbackServer server;
  explicit Page(std::size_t size) {
    server.routes().Get("/", [size](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(size, 'x'), "text/html");
    });
    server.start();
  }
};

TEST(SelfCheckingExamples, SixteenBeginAndFinishAndTheJoinEndsEmpty) {
  Page page(1200);
  TestState s(testing_support::Setup{.args = {{"unit_test", ""}, {"example_page", page.server.url("/")}},
                    .more_roots = {runner::scripts_dir()}});
  s.start_up();
  run_until_joined(s);
  const auto info = s.lines(host::Level::info);
  EXPECT_EQ(count_lines(info, "] begin"), 16);
  EXPECT_EQ(count_lines(info, "] finish"), 16);
  EXPECT_EQ(joins(s), std::vector<std::string>{std::string(kJoin) + "\tnil\tnil"});
  EXPECT_EQ(s.lines(host::Level::error), std::vector<std::string>{});
  // The promise and deque examples' own lines.
  EXPECT_EQ(count_lines(info, "multi_pro_any_finish finish, i: 1, err: nil"), 1);
  EXPECT_EQ(count_lines(info, "promise has set result"), 1);
  EXPECT_EQ(count_lines(info, "promise_example4 finish"), 1);
  // The join came once the slowest example (10000 ms) ended.
  EXPECT_GE(std::stoi(s.eval("base.clock()")), 10000);
}

TEST(SelfCheckingExamples, AShortPageFailsBothHttpExamplesAndTheJoinAtOnce) {
  Page page(100);
  TestState s(testing_support::Setup{.args = {{"unit_test", ""}, {"example_page", page.server.url("/")}},
                    .more_roots = {runner::scripts_dir()}});
  s.start_up();
  run_until_joined(s);
  const auto found = joins(s);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("is longer than"), std::string::npos) << found[0];
  EXPECT_EQ(count_lines(s.lines(host::Level::info), "[http_example1] finish"), 0);
  EXPECT_LT(std::stoi(s.eval("base.clock()")), 10000);
}

TEST(SelfCheckingExamples, WithoutUnitTestNothingRuns) {
  TestState s(testing_support::Setup{.more_roots = {runner::scripts_dir()}});
  s.start_up();
  EXPECT_EQ(s.eval("base.unit_test"), "nil");
  EXPECT_EQ(count_lines(s.lines(host::Level::info), "] begin"), 0);
}

}  // namespace
