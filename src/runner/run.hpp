// Runs one script state headlessly: start-up, an optional script, frames.
#pragma once

#include <functional>
#include <ostream>

#include "host/frame_driver.hpp"
#include "host/headless/stand_ins.hpp"
#include "host/headless/virtual_clock.hpp"
#include "host/module_registry.hpp"
#include "host/script_state.hpp"
#include "runner/options.hpp"

namespace runner {

// What a run hands to whoever extends it (the script-test binary).
struct RunContext {
  host::ScriptState& state;
  host::VirtualClock& clock;
  host::FrameDriver& driver;
  host::StandIns& stand_ins;
};

struct Extensions {
  std::function<void(host::ModuleRegistry&)> add_modules;
  std::function<void(RunContext&)> on_state;  // after the state is made
  host::Logger* extra_logger = nullptr;        // also receives every line
  std::vector<std::filesystem::path> script_roots;
};

// Returns the exit status: 0, or 1 when the script raised or an error
// escaped to the host (written to `err` with its traceback).
int run(const Options& options, std::ostream& out, std::ostream& err,
        const Extensions& extensions = {});

}  // namespace runner
