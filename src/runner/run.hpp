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
  bool logged_errors_fail = true;  // an error line logged gives status 1
};

// Returns the exit status: 0; 1 when the script raised, an error escaped
// to the host (written to `err` with its traceback), an error line was
// logged (errors the framework catches in timers, coroutines and promises
// are reported so), or the control dump could not be written; 2 when the
// script, the file root or the demonstration scene named is not there.
int run(const Options& options, std::ostream& out, std::ostream& err,
        const Extensions& extensions = {});

// The command: the arguments parsed, then the run; 2 for bad arguments.
int command(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The project's scripts (sample maps, demonstration scenes), found beside
// the running executable as the build and an installed copy lay them out.
std::filesystem::path scripts_dir();

}  // namespace runner
