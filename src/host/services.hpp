// The host services one script state reaches. The objects are owned by
// whoever runs the states (the runner, a test) and outlive them.
#pragma once

#include "host/clock.hpp"
#include "host/files.hpp"
#include "host/launch_args.hpp"
#include "host/logger.hpp"
#include "host/options.hpp"
#include "host/screen.hpp"
#include "host/shortcuts.hpp"

namespace host {

struct Services {
  Logger& logger;
  Clock& clock;
  LaunchArgs& args;
  Files& files;
  OptionStore& options;
  Screen& screen;
  Shortcuts& shortcuts;
};

}  // namespace host
