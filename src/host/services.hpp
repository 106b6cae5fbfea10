// The host services one script state reaches. The objects are owned by
// whoever runs the states (the runner, a test) and outlive them.
#pragma once

#include "host/clock.hpp"
#include "host/controls.hpp"
#include "host/files.hpp"
#include "host/launch_args.hpp"
#include "host/logger.hpp"

namespace host {

struct Services {
  Logger& logger;
  Clock& clock;
  LaunchArgs& args;
  Files& files;
  ControlHost& controls;
};

}  // namespace host
