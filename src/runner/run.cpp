#include "runner/run.hpp"

#include <fstream>
#include <optional>

#include "framework/modules.hpp"
#include "host/headless/control_tree.hpp"
#include "host/headless/disk_files.hpp"
#include "host/headless/launch_args.hpp"
#include "host/headless/loggers.hpp"

namespace runner {

namespace {

std::filesystem::path sample_script() {
  return std::filesystem::path(CLIENT_SCRIPTS_DIR) / "maps" / "sample" / "main.lua";
}

const char* entry_module(host::StateKind kind) {
  // The startup application loads the framework directly; game and editor
  // states go through the common library's entry.
  return kind == host::StateKind::application ? "base" : "Res/script/common/init";
}

int run_state(const Options& options, const std::filesystem::path& script,
              host::ScriptState& state, host::FrameDriver& driver,
              host::HeadlessControls& controls, std::ostream& err) {
  if (auto outcome = state.require(entry_module(options.state.kind)); !outcome.ok) {
    err << "client: start-up failed: " << outcome.error << '\n';
    return 1;
  }
  if (auto outcome = state.run_file(script); !outcome.ok) {
    err << "client: " << outcome.error << '\n';
    return 1;
  }
  for (int i = 0; i < options.frames; ++i) {
    for (const auto& error : driver.frame(options.frame_ms)) err << "client: " << error << '\n';
    controls.advance(options.frame_ms);
  }
  return state.escaped_errors() > 0 ? 1 : 0;
}

}  // namespace

int run(const Options& options, std::ostream& out, std::ostream& err,
        const Extensions& extensions) {
  const std::filesystem::path script = options.script.value_or(sample_script());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(script, ec)) {
    err << "client: no such script: " << script.string() << '\n';
    return 1;
  }

  host::ModuleRegistry registry;
  framework::register_modules(registry);
  if (extensions.add_modules) extensions.add_modules(registry);

  host::StreamLogger stream(out);
  std::optional<host::TeeLogger> tee;
  if (extensions.extra_logger) tee.emplace(stream, *extensions.extra_logger);
  host::Logger& logger = tee ? static_cast<host::Logger&>(*tee) : stream;
  host::VirtualClock clock;
  host::MemoryLaunchArgs args;
  for (const auto& [name, value] : options.args) args.add(name, value);
  host::DiskFiles files(options.root);

  std::vector<std::filesystem::path> roots = {options.root, CLIENT_SCRIPTS_DIR};
  roots.insert(roots.end(), extensions.script_roots.begin(), extensions.script_roots.end());
  host::HeadlessControls controls;
  host::ScriptState state({logger, clock, args, files, controls}, options.state, registry, roots);
  host::FrameDriver driver(state, clock);
  RunContext context{state, clock, driver};
  if (extensions.on_state) extensions.on_state(context);

  const int status = run_state(options, script, state, driver, controls, err);
  if (options.dump_controls) {
    std::ofstream dump(*options.dump_controls, std::ios::binary);
    dump << controls.dump_json();
    if (!dump) {
      err << "client: cannot write " << options.dump_controls->string() << '\n';
      return 1;
    }
  }
  return status;
}

}  // namespace runner
