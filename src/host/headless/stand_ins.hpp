// The headless stand-ins for the host services beyond logging, time,
// launch arguments and files, as one bundle for the runner, the tests and
// the benchmarks.
#pragma once

#include "host/headless/memory_options.hpp"
#include "host/headless/memory_screen.hpp"
#include "host/headless/memory_shortcuts.hpp"
#include "host/services.hpp"

namespace host {

struct StandIns {
  Services services(Logger& logger, Clock& clock, LaunchArgs& args, Files& files) {
    return {logger, clock, args, files, options, screen, shortcuts};
  }

  MemoryOptions options;
  MemoryScreen screen;
  MemoryShortcuts shortcuts;
};

}  // namespace host
