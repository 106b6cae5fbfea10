// The runner's exit statuses and outputs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runner/run.hpp"
#include "temp_root.hpp"

namespace {

// These tests run the runner inside the test process and check its exit status together with the
// text it wrote. Some set up the options themselves and call runner::run, partly through
// run_script; the others go through runner::command with a full argument list. Across them, 0 is a
// run without errors, 1 a run that started but went wrong, and 2 a request refused for a bad
// argument, script or scene. Scripts and dumps lie in the temporary folder, and the helper and the
// dump tests put the process id into their file names.
struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// Runs the code as a script file against the fixture root. The process id keeps test processes
// running side by side from sharing a file; within one process the name is reused, so calls must
// not overlap. With the default of 0 frames, code placed in frame callbacks does not get its turn.
RunResult run_script(const std::string& code, int frames = 0) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("runner_test_" + std::to_string(::getpid()) + ".lua");
  // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before the runner opens it.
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

  // The script itself loads without error; the failure comes only once a frame calls on_update, so
  // this case needs a frame count above 0.
  auto escaped = run_script(
      "game_events.on_update = function() end\n"
      "game_events.on_update = function() error('frame broke') end",
      2);
  EXPECT_EQ(escaped.status, 1);
  EXPECT_NE(escaped.err.find("frame broke"), std::string::npos);
}

// The command as a user meets it: every exit status with its message. The
// file root is the fixture root unless a case names another.
TEST(Runner, ExitStatusesAndMessagesOfTheCommand) {
  // Errors inside a timer, a coroutine or a promise's reader do not stop the run but are logged,
  // and a logged error line is enough for status 1, even one the script writes itself. Those cases
  // need frames, as the waits end only when the clock moves. The two dump cases fail at different
  // points: /dev/full can be opened but refuses the data, while the missing folder already
  // prevents opening.
  const struct {
    const char* what;
    const char* script;  // written to a file given as SCRIPT.lua; null for none
    std::vector<std::string> args;
    int status;
    const char* message;  // in standard error, or standard output for status 0
  } cases[] = {
      {"a plain run", "log.info('fine')", {}, 0, "[info] fine"},
      {"the sample map in a game state", nullptr, {"--kind", "game", "--frames", "2"}, 0, "sample map ready"},
      {"help", nullptr, {"--help"}, 0, "--root DIR"},
      {"the script raised", "error('map broke')", {}, 1, "map broke"},
      {"an error escaped a host callback",
       "game_events.on_update = function() end\n"
       "game_events.on_update = function() error('frame broke') end",
       {"--frames", "1"}, 1, "frame broke"},
      {"an error in a timer", "base.wait(1, function() error('timer broke') end)", {"--frames", "2"}, 1,
       "error line(s) logged"},
      {"an error in a coroutine",
       "local co = require 'Res/script/common/base/co'\n"
       "co.async(function() co.sleep(1) error('coroutine broke') end)",
       {"--frames", "2"}, 1, "error line(s) logged"},
      {"an error in a promise's reader",
       "local p = base.promise()\n"
       "p:get(nil, function() error('reader broke') end)\n"
       "base.wait(1, function() p:set('v') end)",
       {"--frames", "2"}, 1, "error line(s) logged"},
      {"an error line of the script's own", "log.error('gave up')", {}, 1, "error line(s) logged"},
      {"a missing script", nullptr, {"/nonexistent/map.lua"}, 2, "no such script: /nonexistent/map.lua"},
      {"an infinite frame", nullptr, {"--frame-ms", "inf"}, 2, "bad frame length"},
      {"a frame the clock cannot count", nullptr, {"--frame-ms", "1e17"}, 2, "bad frame length"},
      {"an unknown option", nullptr, {"--fast"}, 2, "unknown option: --fast"},
      {"a main-map name that is a path", nullptr, {"--main-map", "../../../../.."}, 2,
       "not a plain map name: ../../../../.."},
      {"a demonstration scene", nullptr, {"--arg", "test=hello"}, 0, "[info] scene hello"},
      {"a scene that is not there", nullptr, {"--arg", "test=nope"}, 2,
       "no demonstration scene 'nope'; there are: "},
      {"a scene name that is a path", nullptr, {"--arg", "test=../x"}, 2, "no demonstration scene '../x'; there are: "},
      {"a dump to a full disk", "log.info('fine')", {"--dump-controls", "/dev/full"}, 1,
       "cannot write /dev/full"},
      {"a dump into a missing folder", "log.info('fine')", {"--dump-controls", "/nonexistent/tree.json"},
       1, "cannot write /nonexistent/tree.json"},
  };
  for (const auto& c : cases) {
    testing_support::TempRoot folder;
    std::vector<std::string> args = {"--root", TEST_FIXTURES_DIR};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Without a script the case's own arguments decide what runs, and one of them may itself be a
    // script path, as in the missing script case.
    if (c.script) {
      folder.write("map.lua", c.script);
      args.push_back((folder.path / "map.lua").string());
    }
    std::ostringstream out, err;
    EXPECT_EQ(runner::command(args, out, err), c.status) << c.what << '\n' << err.str();
    // Only one stream is searched, so a message that turned up on the wrong one fails the case.
    const std::string text = c.status == 0 ? out.str() : err.str();
    EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ":\n" << text;
  }
}

// The main job on its defaults: the startup state to the lobby map's game
// state, and status 1 when the frames run out before.
TEST(Runner, TheMainRoadReachesTheLobbyMap) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // in standard output for status 0, else standard error
  };
  // The first case adds nothing to the root, so the main road runs with its default frame count.
  // The second allows 2 frames, too few to get there, and must report that with status 1 instead
  // of ending quietly.
  const Case cases[] = {
      {{}, 0, "the game state of the map [lobby] runs"},
      {{"--frames", "2"}, 1, "the lobby map's game state was not reached within 2 frame(s)"},
  };
  for (const auto& c : cases) {
    // A new folder serves as the root here, not the fixtures, so the road has to work without the
    // fixture files.
    testing_support::TempRoot folder;
    std::vector<std::string> args = {"--root", folder.path.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::ostringstream out, err;
    EXPECT_EQ(runner::command(args, out, err), c.status) << err.str();
    const std::string text = c.status == 0 ? out.str() : err.str();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    if (c.status == 0) {
      EXPECT_NE(out.str().find("lobby map: running in a game state"), std::string::npos);
      EXPECT_NE(out.str().find("quick start: lobby"), std::string::npos);
    }
  }
}

// The newline before 'plain' checks that print starts on a line of its own, which works because
// the warning is written first. The arguments are separated by a tab, and the integer prints as 1,
// not 1.0.
TEST(Runner, LogLinesAndPrintOutput) {
  auto result = run_script("log.warn('careful') print('plain', 1)");
  EXPECT_NE(result.out.find("[warn] careful\n"), std::string::npos);
  EXPECT_NE(result.out.find("\nplain\t1\n"), std::string::npos);
}

// Calls run directly, so the missing file has to be noticed there and not only while arguments are
// parsed. The root is left unset.
TEST(Runner, MissingScriptIsAClearError) {
  runner::Options options;
  options.script = "/nonexistent/map.lua";
  std::ostringstream out, err;
  EXPECT_EQ(runner::run(options, out, err), 2);
  EXPECT_NE(err.str().find("no such script"), std::string::npos);
}

// Three frames of the default 16 ms add up to 3 * 0.016 = 0.048, so dt is in seconds. The sum is
// exact to three decimals because the clock advances by the frame length and not by real time. It
// is logged from on_post_update, which runs after on_update has counted the same frame.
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

// The panel has no position and is centred on the default screen of 1280 by 720: (1280 - 10) / 2 =
// 635 and (720 - 10) / 2 = 355. No frames run, so the script calls on_ui_tick itself before the
// dump is taken.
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
  // Both files are removed before the checks, which work on the text already read and so leave
  // nothing behind when they fail.
  std::filesystem::remove(script);
  std::filesystem::remove(dump);
  // The match covers the start of the control's object, so the order id, type, parent is part of
  // what is checked.
  EXPECT_NE(text.str().find(R"({"id":"only","type":"panel","parent":"main",)"), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find(R"("rect":{"x":635,"y":355,"width":10,"height":10})"), std::string::npos);
}

namespace {

// Needs no script: the app kind brings up its own start page within the 2 frames, and the dump at
// exit shows which controls it made.
TEST(Runner, TheAppKindShowsTheStartPageWithoutAnExitCapsule) {
  const auto dump = std::filesystem::temp_directory_path() /
                    ("runner_app_" + std::to_string(::getpid()) + ".json");
  std::ostringstream out, err;
  EXPECT_EQ(runner::command({"--kind", "app", "--root", TEST_FIXTURES_DIR, "--frames", "2", "--dump-controls",
                             dump.string()},
                            out, err),
            0)
      << err.str();
  std::stringstream text;
  text << std::ifstream(dump).rdbuf();
  std::filesystem::remove(dump);
  EXPECT_NE(text.str().find("-启动页\""), std::string::npos);
  // An empty dump would pass this check too; it counts only together with the one above, which
  // proves that the start page is in the dump.
  EXPECT_EQ(text.str().find("exit_cap"), std::string::npos);
  EXPECT_NE(out.str().find("初始化启动页"), std::string::npos);
}

}  // namespace
