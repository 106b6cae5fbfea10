#include "runner/run.hpp"

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "client_modules.hpp"
#include "host/headless/disk_files.hpp"
#include "host/headless/launch_args.hpp"
#include "host/headless/loggers.hpp"
#include "host/headless/stand_ins.hpp"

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
  client::register_modules(registry);
  if (extensions.add_modules) extensions.add_modules(registry);

  host::StreamLogger stream(out);
  std::optional<host::TeeLogger> tee;
  if (extensions.extra_logger) tee.emplace(stream, *extensions.extra_logger);
  host::Logger& logger = tee ? static_cast<host::Logger&>(*tee) : stream;
  host::VirtualClock clock;
  host::MemoryLaunchArgs args;
  for (const auto& [name, value] : options.args) args.add(name, value);
  host::DiskFiles files(options.root);
  host::StandIns stand_ins;
  const host::Services services =
      stand_ins.services(logger, clock, args, files, options.state.kind);

  std::vector<std::filesystem::path> roots = {options.root, CLIENT_SCRIPTS_DIR};
  roots.insert(roots.end(), extensions.script_roots.begin(), extensions.script_roots.end());

  std::unique_ptr<host::ScriptState> state;
  std::unique_ptr<host::FrameDriver> driver;
  std::optional<RunContext> context;
  int escaped = 0;
  // Makes the state (anew on a restart, from the script start path) and
  // runs its entry.
  auto start = [&](const std::string& start_path) {
    std::vector<std::filesystem::path> script_roots = roots;
    if (!start_path.empty()) {
      script_roots.insert(script_roots.begin(), host::script_root_of(options.root, start_path));
    }
    if (state) escaped += state->escaped_errors();
    driver.reset();
    state.reset();
    state = std::make_unique<host::ScriptState>(services, options.state, registry, script_roots);
    driver = std::make_unique<host::FrameDriver>(*state, clock, &stand_ins.app);
    context.emplace(RunContext{*state, clock, *driver, stand_ins});
    if (extensions.on_state) extensions.on_state(*context);
    auto outcome = state->require(entry_module(options.state.kind));
    if (!outcome.ok) err << "client: start-up failed: " << outcome.error << '\n';
    return outcome.ok;
  };
  // After each call into the state: a reload it asked for happens now.
  std::string start_path;
  auto restart_if_asked = [&] {
    while (state->reload_requested()) {
      if (!state->requested_script_path().empty()) start_path = state->requested_script_path();
      if (!start(start_path)) return false;
    }
    return true;
  };

  auto run_all = [&] {
    if (!start(start_path) || !restart_if_asked()) return 1;
    if (auto outcome = state->run_file(script); !outcome.ok) {
      err << "client: " << outcome.error << '\n';
      return 1;
    }
    if (!restart_if_asked()) return 1;
    for (int i = 0; i < options.frames; ++i) {
      host::deliver_option_changes(*state, stand_ins.options);
      for (const auto& error : driver->frame(options.frame_ms)) err << "client: " << error << '\n';
      for (const auto& error : stand_ins.lobby.deliver(clock.monotonic_ms())) {
        err << "client: " << error << '\n';
      }
      stand_ins.controls.advance(options.frame_ms);
      if (!restart_if_asked()) return 1;
    }
    return escaped + state->escaped_errors() > 0 ? 1 : 0;
  };
  const int status = run_all();
  if (options.dump_controls) {
    std::ofstream dump(*options.dump_controls, std::ios::binary);
    dump << stand_ins.controls.dump_json();
    if (!dump) {
      err << "client: cannot write " << options.dump_controls->string() << '\n';
      return 1;
    }
  }
  return status;
}

}  // namespace runner
