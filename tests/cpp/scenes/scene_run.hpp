// Running a demonstration scene in tests: a fresh client state with a
// small fixture of game tables and test-hook tables (`run_scene`), or a
// test state with the scene included as the common entry includes it
// (`SceneState`).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/headless/input_injector.hpp"
#include "runner/run.hpp"
#include "temp_root.hpp"
#include "test_state.hpp"

namespace testing_support {

constexpr const char* kSpells = "[Fireball]\nName = 'Fireball'\nRange = 600\nLevels = {1, 2, 3}\n";
constexpr const char* kUnits = "[Footman]\nName = 'Footman'\nLife = 420\n";

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct SceneRun {
  int status;
  std::string out, err, tree;
};

// A fresh client state that runs the scene `name` at load, an empty map
// script, then `frames` frames of 16 ms, with the game tables and the test
// hook's tables of a small fixture.
inline SceneRun run_scene(const std::string& name, int frames) {
  TempRoot folder;
  folder.write("map.lua", "");
  const auto tree = folder.path / "tree.json";
  auto parsed = runner::parse({"--root", (folder.path / "root").string(), "--arg", "test=" + name, "--frames",
                               std::to_string(frames), "--dump-controls", tree.string(),
                               (folder.path / "map.lua").string()});
  EXPECT_TRUE(parsed.options) << parsed.error;
  runner::Extensions extensions;
  extensions.on_state = [](runner::RunContext& context) {
    context.stand_ins.game_tables.set("ClientSpell", kSpells);
    context.stand_ins.game_tables.set("UnitData", kUnits);
    context.stand_ins.test_reports.tables = {R"({"a": 1, "b": [1, 2]})", R"({"name": "second"})"};
  };
  std::ostringstream out, err;
  const int status = runner::run(*parsed.options, out, err, extensions);
  return {status, out.str(), err.str(), std::filesystem::exists(tree) ? read_file(tree) : ""};
}

// A state with the project's scripts and the scene included, as the common
// entry includes it.
struct SceneState {
  TestState s;
  host::InputInjector input{*s.state, s.controls, s.stand_ins.screen};
  explicit SceneState(const std::string& scene, Setup setup = Setup{.more_roots = {runner::scripts_dir()}})
      : s(std::move(setup)) {
    s.start_up();
    // The common entry publishes the general JSON package before the scene.
    s.run("json = require 'cjson'");
    s.run("include 'test." + scene + "'");
    frames(1);
  }
  void frames(int n, double ms = 16) {
    for (int i = 0; i < n; ++i) s.driver->frame(ms);
  }
  int count(const std::string& text) const {
    int n = 0;
    for (const auto& line : s.logs.lines()) n += line.text == text;
    return n;
  }
};

}  // namespace testing_support
