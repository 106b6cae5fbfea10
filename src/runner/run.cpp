#include "runner/run.hpp"

#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client_modules.hpp"
#include "framework/common_entry/scene_name.hpp"
#include "framework/game/keyboard.hpp"
#include "host/archive/background_file_jobs.hpp"
#include "host/headless/disk_files.hpp"
#include "host/headless/input_injector.hpp"
#include "host/headless/launch_args.hpp"
#include "host/headless/loggers.hpp"
#include "host/headless/package_service.hpp"
#include "host/headless/stand_ins.hpp"
#include "host/patch/background_patch_tool.hpp"
#include "host/stray_files.hpp"
#include "runner/host_settings.hpp"
#include "runner/game_states.hpp"
#include "runner/input_script.hpp"
#include "runner/road.hpp"
#include "startup/module_names.hpp"

namespace runner {

namespace fs = std::filesystem;

namespace {

const char* entry_module(host::StateKind kind) {
  // The startup application runs its own entry (the framework, then the
  // launcher); game and editor states go through the common library's.
  return kind == host::StateKind::application ? startup::module_names::entry : "Res/script/common/init";
}

// Hands every line on and counts the error lines.
class ErrorCounter final : public host::Logger {
 public:
  // Only a reference is kept, so the wrapped logger must outlive this one; run declares the stream
  // and the tee before it.
  explicit ErrorCounter(host::Logger& next) : next_(next) {}
  void log(host::Level level, std::string_view text) override {
    if (level == host::Level::error) ++errors_;
    next_.log(level, text);
  }
  // Printed text carries no level, so it never adds to the count.
  void print(std::string_view text) override { next_.print(text); }
  int errors() const { return errors_; }

 private:
  host::Logger& next_;
  int errors_ = 0;
};

// The demonstration scenes under the script roots, by name.
std::set<std::string> scenes_under(const std::vector<fs::path>& roots) {
  // A set, so a scene found under two roots is listed once and the names come out sorted.
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& root : roots) {
    for (const auto& folder : host::module_folders(root)) {
      // A module folder without a "test" folder sets `ec`, which skips the loop instead of
      // throwing.
      for (fs::directory_iterator it(folder / "test", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        // The same name check as in scene_problem, so the list offers no name that would be
        // refused there for its form.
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
  // The name is checked before it is joined into a module name, so a malformed one is never looked
  // up.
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
  // A failed open, write or close each marks the stream, so this one test covers all three.
  return static_cast<bool>(dump);
}

// Gives nothing only when the file cannot be opened. An empty file gives an empty text, which the
// callers go on to parse.
std::optional<std::string> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the event is due once `frames` frames have run and the clock
// reads `now_ms`.
bool due(const InputEvent& event, int frames, double now_ms) {
  // An event without a frame must have a time, since `ms` is read unchecked then. The comparison
  // is "at or after" because the clock moves in steps: an event at 20 ms, seen at readings of 16
  // and then 32, goes out at 32.
  return event.frame ? *event.frame <= frames : *event.ms <= now_ms;
}

// Hands one input event to the state as the host would.
void deliver(const InputEvent& event, host::InputInjector& input, host::ScriptState& state,
             host::MemoryShortcuts& shortcuts, host::Logger& logger) {
  using Kind = InputEvent::Kind;
  auto note = [&](const std::string& what) {
    logger.log(host::Level::debug, "input line " + std::to_string(event.line) + ": " + what);
  };
  switch (event.kind) {
    case Kind::move:
    case Kind::down:
    case Kind::up:
    case Kind::click:
      // A miss is only noted, at debug level; the event is still handed on below.
      if (input.target_at(event.x, event.y).empty()) {
        note("(" + std::to_string(event.x) + ", " + std::to_string(event.y) + ") hits no control");
      }
      if (event.kind == Kind::move) input.move(event.x, event.y);
      else if (event.kind == Kind::down) input.press(event.x, event.y, event.button);
      else if (event.kind == Kind::up) input.release(event.x, event.y, event.button);
      else input.click(event.x, event.y, event.button);
      break;
    case Kind::wheel:
      input.wheel(event.delta);
      break;
    case Kind::key_down:
      // The stand-in host binds each shortcut to the key of its name.
      input.key_down(framework::game::host_key_name(event.text));
      // The key event goes first, then the shortcut of that name if there is one. The key takes
      // the host's spelling while the shortcut is looked up by the text as the input line gives
      // it.
      if (shortcuts.has(event.text)) host::press(state, shortcuts, event.text);
      break;
    case Kind::key_up:
      input.key_up(framework::game::host_key_name(event.text));
      shortcuts.release(event.text);
      break;
    case Kind::type:
    case Kind::enter:
      // The text goes out even without a focused control. The two kinds differ only in the last
      // argument of `type`.
      if (input.focused().empty()) note("no control has the focus");
      input.type(event.text, event.kind == Kind::enter);
      break;
  }
}

}  // namespace

fs::path scripts_dir() {
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  // An empty path is the answer when the link cannot be read; paths the run builds on it are then
  // relative to the working directory.
  if (ec) return {};
  return (executable.parent_path() / CLIENT_SCRIPTS_FROM_BIN).lexically_normal();
}

// The order of the locals matters: they are destroyed in reverse, and the services hold references
// and pointers to the loggers, clock, files and jobs. Those are therefore declared before the
// script states that use them.
int run(const Options& options, std::ostream& out, std::ostream& err,
        const Extensions& extensions) {
  const fs::path scripts = scripts_dir();
  const fs::path script = options.script.value_or(scripts / "maps" / "sample" / "main.lua");
  std::error_code ec;
  // The main road runs no script file, so a missing one is no reason to stop there.
  if (!options.road && !fs::is_regular_file(script, ec)) {
    err << "client: no such script: " << script.string() << '\n';
    return 2;
  }
  const auto root = options.root ? options.root
                                 : default_root(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!root) {
    err << "client: no file root: give --root DIR (neither XDG_DATA_HOME nor HOME is set)\n";
    return 2;
  }
  HostSettings settings;
  if (options.host) {
    const auto text = read_file(*options.host);
    if (!text) {
      err << "client: cannot read " << options.host->string() << '\n';
      return 2;
    }
    auto parsed = parse_host_settings(*text, options.host->parent_path());
    if (!parsed.settings) {
      err << "client: " << options.host->string() << ": " << parsed.error << '\n';
      return 2;
    }
    settings = std::move(*parsed.settings);
  }
  // The whole input file is parsed up front, so a bad line ends the run before the state has done
  // anything.
  std::vector<InputEvent> events;
  if (options.input) {
    std::ifstream in(*options.input, std::ios::binary);
    if (!in) {
      err << "client: cannot read " << options.input->string() << '\n';
      return 2;
    }
    auto parsed = parse_input(in);
    if (!parsed.error.empty()) {
      err << "client: " << options.input->string() << ": " << parsed.error << '\n';
      return 2;
    }
    events = std::move(parsed.events);
  }
  // The scene check, the main state and the game states all start from this one list, so a scene
  // found by the check lies under roots the state is given too.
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
  // The counter wraps the tee rather than sitting behind it, so a line sent to two loggers is
  // counted once. The cast gives both arms of the choice the same type.
  ErrorCounter logger(tee ? static_cast<host::Logger&>(*tee) : stream);
  // What a run cut short left behind goes before anything else writes.
  for (const auto& stray : host::sweep_stray_files(*root)) {
    logger.log(host::Level::info, "removed what a cut-short run left: " + stray.generic_string());
  }
  host::VirtualClock clock;
  host::StandIns stand_ins;
  HostSchedule schedule(settings, stand_ins);
  host::DiskFiles files(*root, stand_ins.pump);
  // Without a worker count in the settings, the worker's own default applies.
  host::BackgroundFileJobs file_jobs(files.root(), stand_ins.pump,
                                     settings.file_workers ? std::size_t(*settings.file_workers)
                                                           : host::Worker::default_threads());
  host::BackgroundPatchTool patch_tool(files.root(), stand_ins.pump);
  host::Services services = stand_ins.services(logger, clock, args, files, options.state.kind);
  services.file_jobs = &file_jobs;
  services.patch_tool = &patch_tool;
  // The package service the updater service names: a loopback one serving
  // the packages and patches of the root's "Packages" folder, unless the
  // settings name another.
  // On the main road, unless the settings name a folder, a folder of its
  // own serving the lobby map shipped with the client.
  std::optional<road::ServedLobby> served_lobby;
  if (options.road && !settings.packages) {
    served_lobby.emplace(scripts / "maps" / "lobby");
    if (!served_lobby->ok()) {
      err << "client: cannot pack the lobby map " << (scripts / "maps" / "lobby").string() << '\n';
      return 2;
    }
  }
  const fs::path package_folder =
      served_lobby ? served_lobby->folder() : settings.packages.value_or(*root / "Packages");
  host::LoopbackPackageService packages(package_folder);
  const int served = packages.add_folder();
  // On the run's output only, not the states' log.
  stream.log(host::Level::debug, "stand-in host: screen " + std::to_string(stand_ins.screen.size.width) +
                                     " x " + std::to_string(stand_ins.screen.size.height) +
                                     ", app folder " + stand_ins.programs.folder + ", " +
                                     std::to_string(served) + " package(s) served from " +
                                     package_folder.string());
  // A service that does not start is reported but does not end the run; the updater's address then
  // simply gets no answer here. The port is asked for after the start.
  try {
    packages.start();
    stand_ins.requests.answer("updater", "http_address",
                              {std::int64_t{0}, std::string("127.0.0.1"), std::int64_t{packages.port()}});
  } catch (const std::runtime_error& e) {
    err << "client: no package service: " << e.what() << '\n';
  }

  std::unique_ptr<host::ScriptState> state;
  std::unique_ptr<host::FrameDriver> driver;
  std::optional<host::InputInjector> input;
  std::optional<RunContext> context;
  // Watched options that changed reach the state on the frame loop.
  const auto notices = stand_ins.pump.add([&](double) {
    // The lambda reads the outer `state`, so it follows each restart; the test covers the time
    // before the first state is made.
    if (state) host::deliver_option_changes(*state, stand_ins.options);
  });
  // Sums the escaped errors of states already dropped; the current state's are added at the end.
  int escaped = 0;
  bool dump_failed = false;
  // Makes the state (anew on a restart, from the script start path) and
  // runs its entry.
  auto start = [&](const std::string& start_path) {
    // A fresh copy each time, so restarts do not pile up: after three of them there is still at
    // most one extra root in front.
    std::vector<fs::path> script_roots = roots;
    if (!start_path.empty()) {
      script_roots.insert(script_roots.begin(), host::script_root_of(*root, start_path));
    }
    // A state started from a script path has that path as its environment
    // string ("Update/<entrance>/Res"); the first state has none.
    stand_ins.environment.text =
        start_path.empty() ? std::nullopt : std::optional<std::string>(start_path);
    // Must be read before the reset below, or the old state's errors would be lost from the
    // status.
    if (state) escaped += state->escaped_errors();
    // Input and driver were built on the old state, so they go before it. The old state is gone
    // before the new one is made, so two main states never share the services.
    input.reset();
    driver.reset();
    state.reset();
    state = std::make_unique<host::ScriptState>(services, options.state, registry, script_roots);
    driver = std::make_unique<host::FrameDriver>(*state, clock, &stand_ins.app);
    input.emplace(*state, host::controls_of(*state), stand_ins.screen);
    // RunContext holds references, which cannot be reseated, so a restart builds it anew with
    // `emplace` rather than assigning to it.
    context.emplace(RunContext{*state, clock, *driver, stand_ins});
    // Runs before the entry module is required, so an extension can prepare the state before the
    // start-up scripts run.
    if (extensions.on_state) extensions.on_state(*context);
    auto outcome = state->require(entry_module(options.state.kind));
    if (!outcome.ok) err << "client: start-up failed: " << outcome.error << '\n';
    return outcome.ok;
  };
  // After each call into the state: a reload it asked for happens now.
  std::string start_path;
  auto restart_if_asked = [&] {
    // A loop, because the entry of the new state may ask for a reload itself. A request without a
    // path keeps the last one: after "Update/a/Res", a plain reload starts from "Update/a/Res"
    // again.
    while (state->reload_requested()) {
      if (!state->requested_script_path().empty()) start_path = state->requested_script_path();
      if (!start(start_path)) return false;
    }
    return true;
  };

  // The main road: the game states the lobby platform has the process
  // make, and the clicks a user would make.
  std::vector<std::unique_ptr<host::ScriptState>> games;
  road::Driver road_driver;
  if (options.road) {
    // Only a state that was made is added to `games`, which is what ends the frame loop. A failure
    // is logged as an error, so it also counts towards the exit status, and the loop goes on.
    stand_ins.lobby.set_game_maker([&](const std::string& map) {
      std::string error;
      auto made = make_game_state(services, registry, roots, options.state.platform, map,
                                  stand_ins.lobby.entrance_address(), error);
      if (made) {
        logger.log(host::Level::info, "the game state of the map [" + map + "] runs");
        games.push_back(std::move(made));
      } else {
        logger.log(host::Level::error, error);
      }
    });
  }

  // A lambda, so that every early return still comes past the dump handling after it. `state` is
  // set even when start-up fails, since `start` makes it before requiring the entry.
  auto run_all = [&] {
    if (!start(start_path) || !restart_if_asked()) return 1;
    if (!options.road) {
      state->set_bare_name_folder(fs::absolute(script, ec).parent_path());
      if (auto outcome = state->run_file(script); !outcome.ok) {
        err << "client: " << outcome.error << '\n';
        return 1;
      }
    }
    // A reload the script asked for replaces the state and runs the entry again, but not the
    // script file.
    if (!restart_if_asked()) return 1;
    // Only moves forward, so events go out in list order and one that is not due holds back those
    // behind it: a frame 10 event listed before a frame 5 event would delay both to frame 10.
    size_t next_event = 0;
    // What is due once `frames_run` frames have run: the dump, the host's
    // timed settings, then the input.
    auto between_frames = [&](int frames_run) {
      // Count 0 is the state before the first frame. `dump_controls` is read unchecked here, so
      // frame numbers must come with a dump file.
      if (std::find(options.dump_at.begin(), options.dump_at.end(), frames_run) !=
              options.dump_at.end() &&
          !write_dump(dump_file(*options.dump_controls, frames_run),
                      host::controls_of(*state).dump_json())) {
        err << "client: cannot write " << dump_file(*options.dump_controls, frames_run).string()
            << '\n';
        // Remembered rather than returned, so the run finishes and the status becomes 1
        // afterwards.
        dump_failed = true;
      }
      schedule.advance(clock.monotonic_ms(), state.get());
      while (next_event < events.size() &&
             due(events[next_event], frames_run, clock.monotonic_ms())) {
        // The index moves on before the restart check, so an event that triggers a reload is not
        // delivered again to the new state. `*input` is looked up each time because a restart
        // replaces it.
        deliver(events[next_event++], *input, *state, stand_ins.shortcuts, logger);
        if (!restart_if_asked()) return false;
      }
      return true;
    };
    for (int i = 0; i < options.frames; ++i) {
      if (!between_frames(i)) return 1;
      if (options.road) {
        road_driver.step(*state, host::controls_of(*state), *input);
        // The package service and the file jobs answer in real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // Errors of a frame are written and the loop carries on; the status is settled after the
      // last frame.
      for (const auto& error : driver->frame(options.frame_ms)) err << "client: " << error << '\n';
      if (!restart_if_asked()) return 1;
      if (options.road && !games.empty()) break;
    }
    if (options.road && games.empty()) {
      err << "client: the lobby map's game state was not reached within " << options.frames << " frame(s)\n";
      return 1;
    }
    // Serves what falls due after the last frame: with 10 frames, an event for frame 10 is
    // delivered here, with no frame following it.
    if (!between_frames(options.frames)) return 1;
    for (; next_event < events.size(); ++next_event) {
      // A warning, not an error, so events left over do not change the status.
      logger.log(host::Level::warn, "input line " + std::to_string(events[next_event].line) +
                                           " was not reached: the run ended after " +
                                           std::to_string(options.frames) + " frame(s)");
    }
    if (escaped + state->escaped_errors() > 0) return 1;
    if (extensions.logged_errors_fail && logger.errors() > 0) {
      err << "client: " << logger.errors() << " error line(s) logged\n";
      return 1;
    }
    return 0;
  };
  const int status = run_all();
  if (dump_failed) return 1;
  // With frame numbers given, the dumps were written during the run, so this final one is left
  // out. It is written for a failed run too, whose status is kept.
  if (options.dump_controls && options.dump_at.empty() &&
      !write_dump(*options.dump_controls, host::controls_of(*state).dump_json())) {
    err << "client: cannot write " << options.dump_controls->string() << '\n';
    return 1;
  }
  return status;
}

int command(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const ParseResult parsed = parse(arguments);
  // Tested before the options, so a request for help gives 0 whatever else the parse found.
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
