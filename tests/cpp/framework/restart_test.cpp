// The script-root restart: `run` of module "reload" points the host at the
// update folder's scripts, and the host starts the state over from there.
#include <sstream>

#include "runner/run.hpp"
#include "temp_root.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TempRoot;
using testing_support::TestState;

const std::vector<std::string> kRestartLines = {
    "------------------------ 准备刷新启动页 ----------------------",
    "设置脚本启动路径\tUpdate/10.0.0.7/Res",
    "重新启动 ...",
    "------------------------ 启动页刷新完成 ----------------------",
};

TEST(Restart, StopsTheUpdaterDisconnectsAndAsksTheHostToReload) {
  TestState state;
  state.run(R"(
    updater = {stop = function(self) stopped_with = self end}
    require('reload').run(updater, '10.0.0.7')
  )");
  EXPECT_EQ(state.eval("stopped_with == updater"), "true");
  EXPECT_EQ(state.stand_ins.lobby.count("disconnect"), 1);
  EXPECT_EQ(state.lines(host::Level::info), kRestartLines);
  EXPECT_EQ(state.state->requested_script_path(), "Update/10.0.0.7/Res");
  EXPECT_TRUE(state.state->reload_requested());
}

TEST(Restart, AnUpdaterThatSuspendsInStopHoldsTheRestUntilResumed) {
  TestState state;
  state.run(R"(
    updater = {stop = function() waiting = coroutine.running(); coroutine.yield() end}
    require('reload').run(updater, '10.0.0.7')
  )");
  EXPECT_EQ(state.lines(host::Level::info), std::vector<std::string>{kRestartLines[0]});
  EXPECT_EQ(state.stand_ins.lobby.count("disconnect"), 0);
  EXPECT_FALSE(state.state->reload_requested());
  state.run("assert(coroutine.resume(waiting))");
  EXPECT_EQ(state.lines(host::Level::info), kRestartLines);
  EXPECT_EQ(state.stand_ins.lobby.count("disconnect"), 1);
  EXPECT_TRUE(state.state->reload_requested());
}

TEST(Restart, FailuresAreLoggedAndAskNothingOfTheHost) {
  struct Case {
    const char* stop;
    const char* address;
    const char* error;
  };
  const Case cases[] = {
      {"function() error('stop broke', 0) end", "'10.0.0.7'", "stop broke"},
      {"function() end", "'../../elsewhere'", "not a script path under the host's root"},
      {"function() end", "nil", "bad argument"},
  };
  for (const Case& c : cases) {
    TestState state;
    state.run(std::string("require('reload').run({stop = ") + c.stop + "}, " + c.address + ")");
    const auto errors = state.lines(host::Level::error);
    ASSERT_EQ(errors.size(), 1u) << c.address;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_FALSE(state.state->reload_requested()) << c.address;
    EXPECT_EQ(state.state->requested_script_path(), "") << c.address;
    EXPECT_EQ(state.stand_ins.lobby.count("disconnect"), 0) << c.address;
  }
}

TEST(Restart, TheHostTakesOnlyPlainScriptPathsUnderItsRoot) {
  struct Case {
    const char* path;
    bool valid;
  };
  const Case cases[] = {{"Update/10.0.0.7/Res", true}, {"Res", true},        {"", false},
                        {"/Update/x/Res", false},      {"Update/../../x", false},
                        {"C:/x/Res", false},           {"Update\\x", false}};
  for (const Case& c : cases) EXPECT_EQ(host::valid_script_path(c.path), c.valid) << c.path;
  EXPECT_EQ(host::script_root_of("/root", "Update/10.0.0.7/Res"), "/root/Update/10.0.0.7");
}

TEST(Restart, TheRunnerStartsTheStateOverFromTheUpdateFolder) {
  TempRoot root;
  root.write("Res/script/common/test/marker.lua", "log.info('scene from the first root')");
  root.write("Update/10.0.0.7/Res/script/common/test/marker.lua",
             "log.info('scene from the update folder')\n"
             "require 'Res/script/common/base/ip'\n"
             "log.info('entrance ' .. IP)\n"
             "game_events.on_update = function() log.info('frame in the new state') end");
  root.write("map.lua",
             "game_events.on_update = function() log.info('frame in the old state') end\n"
             "require('reload').run({stop = function() end}, '10.0.0.7')");
  runner::Options options;
  options.root = root.path;
  options.script = root.path / "map.lua";
  options.args = {{"test", "marker"}};
  options.frames = 1;
  std::ostringstream out, err;
  EXPECT_EQ(runner::run(options, out, err), 0) << err.str();
  const std::string text = out.str();
  const auto first = text.find("scene from the first root");
  const auto restarted = text.find("启动页刷新完成");
  const auto second = text.find("scene from the update folder");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, restarted);
  EXPECT_LT(restarted, second);
  EXPECT_NE(text.find("frame in the new state"), std::string::npos) << text;
  // The new state's environment string is its script path: it names the entrance.
  EXPECT_NE(text.find("entrance 10.0.0.7"), std::string::npos) << text;
  EXPECT_EQ(text.find("frame in the old state"), std::string::npos) << text;
}

}  // namespace
