// A started state with the lobby wrapper loaded as `lobby`, and frames that
// hand out the lobby platform's due callbacks as the frame loop does.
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

  // A frame of `ms`, then the lobby platform's callbacks due by its end.
  // Returns the errors that escaped.
  std::vector<std::string> frame(double ms = 16) {
    auto errors = driver->frame(ms);
    for (auto& error : platform().deliver(clock.monotonic_ms())) errors.push_back(std::move(error));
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

  // Another state of the same process with the wrapper loaded.
  std::unique_ptr<host::ScriptState> lobby_state(host::StateInfo info) {
    auto other = another_state(std::move(info));
    EXPECT_TRUE(other->require("base").ok);
    EXPECT_TRUE(other->run_string("lobby = require 'base.lobby'").ok);
    return other;
  }

  // Whether any log line (of any level) contains `text`.
  bool logged(std::string_view text) const {
    return std::any_of(logs.lines().begin(), logs.lines().end(),
                       [&](const auto& line) { return line.text.find(text) != std::string::npos; });
  }
};

}  // namespace testing_support
