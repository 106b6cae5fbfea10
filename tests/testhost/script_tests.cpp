// script_tests: runs a script-level suite in a real script state, as the
// runner would, with the module "testhost" and the suite library at hand.
#include <iostream>
#include <optional>

#include "host/headless/loggers.hpp"
#include "lua/boundary.hpp"
#include "testhost.hpp"
#include "runner/options.hpp"
#include "runner/run.hpp"

int main(int argc, char** argv) {
  const runner::ParseResult parsed = runner::parse(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options || !parsed.options->script) {
    std::cerr << "script_tests: " << (parsed.error.empty() ? "no suite given" : parsed.error)
              << '\n' << runner::kUsage;
    return 2;
  }
  host::CaptureLogger logs;
  std::optional<runner::RunContext> context;
  runner::Extensions extensions;
  extensions.add_modules = [](host::ModuleRegistry& registry) {
    registry.add("testhost", lua::fn<testhost::open>);
  };
  extensions.on_state = [&](runner::RunContext& run) {
    context.emplace(run);
    run.state.data<testhost::Host>() = {&*context, &logs};
  };
  extensions.extra_logger = &logs;
  extensions.script_roots = {TESTING_LIB_DIR};
  // A suite decides by its own results; it may log errors on purpose.
  extensions.logged_errors_fail = false;
  return runner::run(*parsed.options, std::cout, std::cerr, extensions);
}
