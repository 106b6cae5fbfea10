// A started state with the lobby wrapper loaded as `lobby`, and frames as
// the frame loop runs them: the pump hands out the lobby platform's answers.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "test_state.hpp"

namespace testing_support {

struct LobbyTestState : TestState {
  explicit LobbyTestState(Setup setup = {}) : TestState(std::move(setup)) {
    start_up();
    run("lobby = require 'base.lobby'");
  }

  host::HeadlessLobby& platform() { return stand_ins.lobby; }

  // A frame of `ms`: the pump hands out the lobby platform's answers due by
  // then. Returns the errors that escaped a callback of any state.
  std::vector<std::string> frame(double ms = 16) {
    const std::size_t before = logs.lines().size();
    driver->frame(ms);
    // The other states' frames: the clock has moved already.
    for (const auto& other : others) {
      for (const char* name : {"on_update", "on_post_update"}) {
        other->callback("game_events", name, ms / 1000.0);
      }
    }
    // Each state logs at error level what escaped its callbacks.
    std::vector<std::string> errors;
    for (std::size_t i = before; i < logs.lines().size(); ++i) {
      const auto& line = logs.lines()[i];
      if (!line.printed && line.level == host::Level::error) errors.push_back(line.text);
    }
    return errors;
  }

  // Frames until `ms` more have passed.
  std::vector<std::string> frames_for(double ms) {
    std::vector<std::string> errors;
    for (double at = 0; at < ms; at += 10) {
      for (auto& error : frame(10)) errors.push_back(std::move(error));
    }
    return errors;
  }

  // Another state of the same process with the wrapper loaded; it runs the
  // same frames until it ends.
  host::ScriptState* lobby_state(host::StateInfo info) {
    others.push_back(another_state(std::move(info)));
    host::ScriptState* other = others.back().get();
    EXPECT_TRUE(other->require("base").ok);
    EXPECT_TRUE(other->run_string("lobby = require 'base.lobby'").ok);
    return other;
  }

  void end_state(host::ScriptState* other) {
    std::erase_if(others, [&](const auto& owned) { return owned.get() == other; });
  }

  std::vector<std::unique_ptr<host::ScriptState>> others;

  // Whether any log line (of any level) contains `text`.
  bool logged(std::string_view text) const {
    return std::any_of(logs.lines().begin(), logs.lines().end(),
                       [&](const auto& line) { return line.text.find(text) != std::string::npos; });
  }
};

}  // namespace testing_support
