#include "runner/run.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "client_modules.hpp"
#include "framework/common_entry/scene_name.hpp"
#include "host/archive/background_file_jobs.hpp"
#include "host/headless/disk_files.hpp"
#include "host/headless/launch_args.hpp"
#include "host/headless/loggers.hpp"
#include "host/headless/package_service.hpp"
#include "host/headless/stand_ins.hpp"
#include "host/patch/background_patch_tool.hpp"
#include "host/stray_files.hpp"

namespace runner {

namespace fs = std::filesystem;

namespace {

const char* entry_module(host::StateKind kind) {
  // The startup application loads the framework directly; game and editor
  // states go through the common library's entry.
  return kind == host::StateKind::application ? "base" : "Res/script/common/init";
}

// Hands every line on and counts the error lines.
class ErrorCounter final : public host::Logger {
 public:
  explicit ErrorCounter(host::Logger& next) : next_(next) {}
  void log(host::Level level, std::string_view text) override {
    if (level == host::Level::error) ++errors_;
    next_.log(level, text);
  }
  void print(std::string_view text) override { next_.print(text); }
  int errors() const { return errors_; }

 private:
  host::Logger& next_;
  int errors_ = 0;
};

// The demonstration scenes under the script roots, by name.
std::set<std::string> scenes_under(const std::vector<fs::path>& roots) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& root : roots) {
    for (const auto& folder : host::module_folders(root)) {
      for (fs::directory_iterator it(folder / "test", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (file.extension() == ".lua" && framework::valid_scene_name(file.stem().string()) &&
            it->is_regular_file(ec)) {
          names.insert(file.stem().string());
        }
      }
      ec.clear();
    }
  }
  return names;
}

// Why the scene the launch arguments name cannot run, if it cannot.
std::optional<std::string> scene_problem(const std::string& scene,
                                         const std::vector<fs::path>& roots) {
  if (scene.empty()) return std::nullopt;
  if (framework::valid_scene_name(scene) && host::find_script(roots, "test." + scene)) {
    return std::nullopt;
  }
  std::string message = "no demonstration scene '" + scene + "'; ";
  const auto scenes = scenes_under(roots);
  if (scenes.empty()) return message + "there are none";
  message += "there are:";
  for (const auto& name : scenes) message += " " + name;
  return message;
}

// Writes the control tree; false when the file did not take all of it.
bool write_dump(const fs::path& file, const std::string& json) {
  std::ofstream dump(file, std::ios::binary);
  dump << json;
  dump.close();  // the last write reaches the file here
  return static_cast<bool>(dump);
}

}  // namespace

fs::path scripts_dir() {
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return (executable.parent_path() / CLIENT_SCRIPTS_FROM_BIN).lexically_normal();
}

int run(const Options& options, std::ostream& out, std::ostream& err,
        const Extensions& extensions) {
  const fs::path scripts = scripts_dir();
  const fs::path script = options.script.value_or(scripts / "maps" / "sample" / "main.lua");
  std::error_code ec;
  if (!fs::is_regular_file(script, ec)) {
    err << "client: no such script: " << script.string() << '\n';
    return 2;
  }
  const auto root = options.root ? options.root
                                 : default_root(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!root) {
    err << "client: no file root: give --root DIR (neither XDG_DATA_HOME nor HOME is set)\n";
    return 2;
  }
  std::vector<fs::path> roots = {*root, scripts};
  roots.insert(roots.end(), extensions.script_roots.begin(), extensions.script_roots.end());

  host::MemoryLaunchArgs args;
  for (const auto& [name, value] : options.args) args.add(name, value);
  if (options.state.kind != host::StateKind::application) {
    if (auto problem = scene_problem(args.value("test"), roots)) {
      err << "client: " << *problem << '\n';
      return 2;
    }
  }

  host::ModuleRegistry registry;
  client::register_modules(registry);
  if (extensions.add_modules) extensions.add_modules(registry);

  host::StreamLogger stream(out);
  std::optional<host::TeeLogger> tee;
  if (extensions.extra_logger) tee.emplace(stream, *extensions.extra_logger);
  ErrorCounter logger(tee ? static_cast<host::Logger&>(*tee) : stream);
  // What a run cut short left behind goes before anything else writes.
  for (const auto& stray : host::sweep_stray_files(*root)) {
    logger.log(host::Level::info, "removed what a cut-short run left: " + stray.generic_string());
  }
  host::VirtualClock clock;
  host::StandIns stand_ins;
  host::DiskFiles files(*root, stand_ins.pump);
  host::BackgroundFileJobs file_jobs(files.root(), stand_ins.pump);
  host::BackgroundPatchTool patch_tool(files.root(), stand_ins.pump);
  host::Services services = stand_ins.services(logger, clock, args, files, options.state.kind);
  services.file_jobs = &file_jobs;
  services.patch_tool = &patch_tool;
  // The package service the updater service names: a loopback one serving
  // the packages and patches of the root's "Packages" folder.
  host::LoopbackPackageService packages(*root / "Packages");
  packages.add_folder();
  try {
    packages.start();
    stand_ins.requests.answer("updater", "http_address",
                              {std::int64_t{0}, std::string("127.0.0.1"), std::int64_t{packages.port()}});
  } catch (const std::runtime_error& e) {
    err << "client: no package service: " << e.what() << '\n';
  }

  std::unique_ptr<host::ScriptState> state;
  std::unique_ptr<host::FrameDriver> driver;
  std::optional<RunContext> context;
  // Watched options that changed reach the state on the frame loop.
  const auto notices = stand_ins.pump.add([&](double) {
    if (state) host::deliver_option_changes(*state, stand_ins.options);
  });
  int escaped = 0;
  // Makes the state (anew on a restart, from the script start path) and
  // runs its entry.
  auto start = [&](const std::string& start_path) {
    std::vector<fs::path> script_roots = roots;
    if (!start_path.empty()) {
      script_roots.insert(script_roots.begin(), host::script_root_of(*root, start_path));
    }
    // A state started from a script path has that path as its environment
    // string ("Update/<entrance>/Res"); the first state has none.
    stand_ins.environment.text =
        start_path.empty() ? std::nullopt : std::optional<std::string>(start_path);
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
      for (const auto& error : driver->frame(options.frame_ms)) err << "client: " << error << '\n';
      if (!restart_if_asked()) return 1;
    }
    if (escaped + state->escaped_errors() > 0) return 1;
    if (extensions.logged_errors_fail && logger.errors() > 0) {
      err << "client: " << logger.errors() << " error line(s) logged\n";
      return 1;
    }
    return 0;
  };
  const int status = run_all();
  if (options.dump_controls &&
      !write_dump(*options.dump_controls, host::controls_of(*state).dump_json())) {
    err << "client: cannot write " << options.dump_controls->string() << '\n';
    return 1;
  }
  return status;
}

int command(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const ParseResult parsed = parse(arguments);
  if (parsed.help) {
    out << kUsage;
    return 0;
  }
  if (!parsed.options) {
    err << "client: " << parsed.error << "\n(client --help lists the options)\n";
    return 2;
  }
  return run(*parsed.options, out, err);
}

}  // namespace runner
