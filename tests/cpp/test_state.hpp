// A script state with headless host services for C++ tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client_modules.hpp"
#include "host/archive/background_file_jobs.hpp"
#include "framework/module_names.hpp"
#include "host/frame_driver.hpp"
#include "host/headless/control_tree.hpp"
#include "host/headless/disk_files.hpp"
#include "host/headless/launch_args.hpp"
#include "host/headless/loggers.hpp"
#include "host/headless/stand_ins.hpp"
#include "host/headless/virtual_clock.hpp"
#include "host/patch/background_patch_tool.hpp"
#include "host/script_state.hpp"
#include "lua/stack.hpp"
#include "runner/game_states.hpp"

namespace testing_support {

// Unless a test names a main map, its state is one of the common library's
// (no exit capsule, nothing on screen that the test did not make). The
// start-up's last member, the disconnect flows (which build the console and
// the confirm dialog and load the account record), is left out unless the
// test asks for it.
struct Setup {
  host::StateInfo info{.main_map_name = "common"};
  std::vector<std::pair<std::string, std::string>> args{};
  std::function<void(host::ModuleRegistry&)> add_modules{};
  std::filesystem::path root = TEST_FIXTURES_DIR;
  // Changes the services the first state is made with (services the test
  // owns beyond the stand-ins).
  std::function<void(host::Services&)> services{};
  bool disconnect_flows = false;
  // Script roots searched after `root` (the client's own scripts, say).
  std::vector<std::filesystem::path> more_roots{};
};

// The text form of an expression's value in the state of `L`; a failure
// fails the test and gives the error.
inline std::string eval_in(lua_State* L, const std::string& expression) {
  const std::string code = "return " + expression;
  if (luaL_loadbufferx(L, code.data(), code.size(), "=(eval)", "t") != LUA_OK ||
      lua_pcall(L, 0, 1, 0) != LUA_OK) {
    std::string error = lua::to_text(L, -1);
    lua_pop(L, 1);
    ADD_FAILURE() << error;
    return error;
  }
  std::string text = lua::to_text(L, -1);
  lua_pop(L, 1);
  return text;
}

struct TestState {
  TestState() : TestState(Setup{}) {}
  explicit TestState(Setup setup)
      : root(setup.root),
        files(setup.root, stand_ins.pump),
        file_jobs(files.root(), stand_ins.pump),
        patch_tool(files.root(), stand_ins.pump),
        state(first_state(setup)),
        controls(host::controls_of(*state)),
        driver(std::make_unique<host::FrameDriver>(*state, clock, &stand_ins.app)) {}

  lua_State* L() const { return state->lua(); }

  // Runs a chunk; a failure fails the test with the error and traceback.
  void run(const std::string& code) {
    auto outcome = state->run_string(code, "=(test)");
    ASSERT_TRUE(outcome.ok) << outcome.error;
  }

  // The text form of an expression's value.
  std::string eval(const std::string& expression) { return eval_in(L(), expression); }

  // Another state of the same process: the same host services, the stand-ins
  // (and so the app that routes broadcasts and the pump) included, and a
  // control tree of its own.
  std::unique_ptr<host::ScriptState> another_state(host::StateInfo info = {}) {
    return std::make_unique<host::ScriptState>(state->services(), std::move(info), registry,
                                               std::vector<std::filesystem::path>{root});
  }

  void start_up() {
    auto outcome = state->require("base");
    ASSERT_TRUE(outcome.ok) << outcome.error;
  }

  std::vector<std::string> lines(host::Level level) const { return logs.texts(level); }

  // From now on the lobby platform has the process make the game state of
  // each game it starts (`games`; why one was not made: `game_errors`).
  void make_game_states() {
    stand_ins.lobby.set_game_maker([this](const std::string& map) {
      std::string error;
      auto made = runner::make_game_state(state->services(), registry, {root}, state->info().platform, map,
                                          stand_ins.lobby.entrance_address(), error);
      if (made) games.push_back(std::move(made));
      else game_errors.push_back(error);
    });
  }

  host::CaptureLogger logs;
  host::VirtualClock clock;
  host::MemoryLaunchArgs args;
  std::filesystem::path root;
  host::StandIns stand_ins;  // before the files, whose flushes answer through its pump
  host::DiskFiles files;
  // The file service's background jobs and the patch tool, on workers of
  // their own that answer through the pump.
  host::BackgroundFileJobs file_jobs;
  host::BackgroundPatchTool patch_tool;
  host::ModuleRegistry registry;
  std::unique_ptr<host::ScriptState> state;
  host::HeadlessControls& controls;  // the first state's
  std::unique_ptr<host::FrameDriver> driver;
  std::vector<std::unique_ptr<host::ScriptState>> games;
  std::vector<std::string> game_errors;

 private:
  static int no_module(lua_State*) { return 0; }

  std::unique_ptr<host::ScriptState> first_state(const Setup& setup) {
    client::register_modules(registry);
    if (!setup.disconnect_flows) registry.replace(framework::module_names::disconnect, &no_module);
    if (setup.add_modules) setup.add_modules(registry);
    for (const auto& [name, value] : setup.args) args.add(name, value);
    host::Services services = stand_ins.services(logs, clock, args, files, setup.info.kind);
    services.file_jobs = &file_jobs;
    services.patch_tool = &patch_tool;
    if (setup.services) setup.services(services);
    std::vector<std::filesystem::path> roots{setup.root};
    roots.insert(roots.end(), setup.more_roots.begin(), setup.more_roots.end());
    return std::make_unique<host::ScriptState>(std::move(services), setup.info, registry, std::move(roots));
  }
};

}  // namespace testing_support
