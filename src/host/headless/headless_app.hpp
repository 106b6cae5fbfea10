// The app of a headless process: the one router of broadcasts between
// every live script state, owned by whoever runs the states. A broadcast
// is queued when sent and handed to the states by `deliver`, which the
// frame driver calls before each frame, so a state never re-enters itself
// from inside its own send.
#pragma once

#include <string>
#include <vector>

#include "host/app_bridge.hpp"
#include "host/script_state.hpp"

namespace host {

class HeadlessApp final : public AppBridge {
 public:
  void attach(ScriptState& state) override;
  void detach(ScriptState& state) override;
  void broadcast(std::string_view text) override;
  void exit() override { ++exits_; }
  double version() const override { return version_number; }

  // What `version` answers; tests set it.
  double version_number = 1;

  // Hands every broadcast sent before the call to "on_broadcast" of every
  // live state, in the order the states were made; a broadcast sent while
  // they are handled waits for the next call. Returns the errors that
  // escaped the callbacks (already logged by each state).
  std::vector<std::string> deliver();

  // Every text broadcast so far, oldest first.
  const std::vector<std::string>& broadcasts() const { return broadcasts_; }
  int exits() const { return exits_; }

 private:
  std::vector<ScriptState*> states_;
  std::vector<std::string> broadcasts_;
  std::vector<std::string> pending_;
  int exits_ = 0;
};

}  // namespace host
