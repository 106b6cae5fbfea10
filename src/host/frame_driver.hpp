// Drives the frames of one state the way the host does: each frame hands
// out the broadcasts waiting in the app (when given one), moves the virtual
// clock, then calls "on_update" and "on_post_update" of `game_events` with
// the frame's length in seconds.
#pragma once

#include <string>
#include <vector>

#include "host/headless/headless_app.hpp"
#include "host/headless/virtual_clock.hpp"
#include "host/script_state.hpp"

namespace host {

class FrameDriver {
 public:
  FrameDriver(ScriptState& state, VirtualClock& clock, HeadlessApp* app = nullptr)
      : state_(state), clock_(clock), app_(app) {}
  // Returns the errors that escaped the callbacks (already logged).
  std::vector<std::string> frame(double ms);

 private:
  ScriptState& state_;
  VirtualClock& clock_;
  HeadlessApp* app_;
};

}  // namespace host
