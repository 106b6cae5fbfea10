// Drives the frames of one state the way the host's frame loop does. Each
// frame, in this order:
// 1. hands out the broadcasts waiting in the app (when given one);
// 2. moves the virtual clock by the frame's milliseconds;
// 3. runs the process's pump (`Services::pump`): the host services'
//    answers posted since the last frame, then every service's step (the
//    control trees' animations among them);
// 4. calls "on_update" and "on_post_update" of `game_events` with the
//    frame's length in seconds.
// One driver drives the frames of a process: a second one would move the
// shared clock and run the pump again.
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
