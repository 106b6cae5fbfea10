// The runner's exit statuses and outputs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runner/run.hpp"

namespace {

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

RunResult run_script(const std::string& code, int frames = 0) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("runner_test_" + std::to_string(::getpid()) + ".lua");
  std::ofstream(file) << code;
  runner::Options options;
  options.root = TEST_FIXTURES_DIR;
  options.script = file;
  options.frames = frames;
  std::ostringstream out, err;
  const int status = runner::run(options, out, err);
  std::filesystem::remove(file);
  return {status, out.str(), err.str()};
}

TEST(Runner, ExitStatuses) {
  EXPECT_EQ(run_script("log.info('fine')").status, 0);

  auto raised = run_script("local function f() error('map broke') end f()");
  EXPECT_EQ(raised.status, 1);
  EXPECT_NE(raised.err.find("map broke"), std::string::npos);
  EXPECT_NE(raised.err.find("stack traceback"), std::string::npos);

  auto escaped = run_script(
      "game_events.on_update = function() end\n"
      "game_events.on_update = function() error('frame broke') end",
      2);
  EXPECT_EQ(escaped.status, 1);
  EXPECT_NE(escaped.err.find("frame broke"), std::string::npos);
}

TEST(Runner, LogLinesAndPrintOutput) {
  auto result = run_script("log.warn('careful') print('plain', 1)");
  EXPECT_NE(result.out.find("[warn] careful\n"), std::string::npos);
  EXPECT_NE(result.out.find("\nplain\t1\n"), std::string::npos);
}

TEST(Runner, MissingScriptIsAClearError) {
  runner::Options options;
  options.script = "/nonexistent/map.lua";
  std::ostringstream out, err;
  EXPECT_EQ(runner::run(options, out, err), 1);
  EXPECT_NE(err.str().find("no such script"), std::string::npos);
}

TEST(Runner, FramesRunOnTheVirtualClock) {
  auto result = run_script(
      "local n, total = 0, 0\n"
      "game_events.on_update = function(dt) n = n + 1 total = total + dt end\n"
      "game_events.on_post_update = function() if n == 3 then log.info(('%d %.3f'):format(n, total)) end end",
      3);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("[info] 3 0.048"), std::string::npos) << result.out;
}

}  // namespace

TEST(Runner, DumpsTheControlTreeAtExit) {
  const auto script = std::filesystem::temp_directory_path() /
                      ("runner_dump_" + std::to_string(::getpid()) + ".lua");
  const auto dump = std::filesystem::temp_directory_path() /
                    ("runner_dump_" + std::to_string(::getpid()) + ".json");
  std::ofstream(script) << "local ui = base.ui\n"
                           "local box = ui.template(function(t) return ui.view({type = 'panel', id = t.id}) end, 'box')\n"
                           "ui.create(box({id = 'only', layout = {width = 10, height = 10}}))\n"
                           "game_events.on_ui_tick(16)\n";
  runner::Options options;
  options.root = TEST_FIXTURES_DIR;
  options.script = script;
  options.dump_controls = dump;
  std::ostringstream out, err;
  EXPECT_EQ(runner::run(options, out, err), 0) << err.str();
  std::stringstream text;
  text << std::ifstream(dump).rdbuf();
  std::filesystem::remove(script);
  std::filesystem::remove(dump);
  EXPECT_NE(text.str().find(R"({"id":"only","type":"panel","parent":"main",)"), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find(R"("rect":{"x":635,"y":355,"width":10,"height":10})"), std::string::npos);
}
