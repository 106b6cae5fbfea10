/*
 * Turns the command line into the settings of one run, and works out the default file root and the
 * names of dump files. Parsing goes in two stages: a loop reads the arguments in order and checks
 * each value alone, then the checks and defaults that depend on several options run once all are
 * known. That makes the order of the options irrelevant to those later rules. The result carries
 * options only when every step passed; help or an error leaves them absent.
 */
#include "runner/options.hpp"

#include <algorithm>
#include <charconv>
#include <set>

namespace runner {

const char* const kUsage =
    "usage: client [--kind app|game|editor] [--map NAME] [--main-map NAME]\n"
    "              [--platform NAME] [--root DIR] [--arg NAME[=VALUE]]...\n"
    "              [--frames N] [--frame-ms MS] [--input FILE] [--host FILE]\n"
    "              [--dump-controls FILE [--dump-at FRAME]...] [SCRIPT.lua]\n"
    "\n"
    "Without --kind, SCRIPT.lua or a scene, runs the main road: the startup\n"
    "state against the stand-in lobby platform and the loopback package service\n"
    "(serving the lobby map shipped with the client), clicking the guest button\n"
    "and the touch area, until the lobby map's game state runs (within N frames,\n"
    "default 6000; status 1 when it does not).\n"
    "\n"
    "Otherwise runs one script state headlessly: the framework's start-up,\n"
    "SCRIPT.lua (by default the sample map installed with the client), then N\n"
    "frames. Bare module names (without '/' or '.') are looked up first in\n"
    "SCRIPT.lua's folder.\n"
    "\n"
    "  --kind KIND          the state's kind (default game)\n"
    "  --map, --main-map    the map names (default sample; for app the map is\n"
    "                       Script and the main map app)\n"
    "  --platform NAME      the platform the host reports (default Windows)\n"
    "  --root DIR           the host's file root (default $XDG_DATA_HOME/client,\n"
    "                       or ~/.local/share/client without XDG_DATA_HOME)\n"
    "  --arg NAME[=VALUE]   a launch argument; test=SCENE runs a demonstration scene\n"
    "  --frames N           frames to run (default 0)\n"
    "  --frame-ms MS        each frame's length, more than 0 and at most 3600000\n"
    "                       (default 16)\n"
    "  --input FILE         timed input: one event a line, at a frame or a time\n"
    "                       (`N click X Y`, `250ms key_down Escape`, ...)\n"
    "  --host FILE          the stand-in host's settings, as JSON\n"
    "  --dump-controls FILE write the control tree as JSON at exit\n"
    "  --dump-at FRAME      instead, once FRAME frames have run, to FILE with\n"
    "                       .FRAME before its extension (repeatable)\n"
    "\n"
    "Exit status: 0; 1 when the script raised, an error escaped to the host or an\n"
    "error line was logged, or the dump could not be written; 2 for bad arguments,\n"
    "an input line or a host setting that does not parse.\n";

// A variable set to an empty string counts as not set, so an empty first one falls through to the
// home folder.
std::optional<std::filesystem::path> default_root(const char* xdg_data_home, const char* home) {
  if (xdg_data_home && *xdg_data_home) return std::filesystem::path(xdg_data_home) / "client";
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "client";
  return std::nullopt;
}

// The folder is kept and only the last extension moves: "out/tree.json" at frame 5 becomes
// "out/tree.5.json", and "tree" becomes "tree.5".
std::filesystem::path dump_file(const std::filesystem::path& file, int frame) {
  std::filesystem::path named = file;
  named.replace_filename(file.stem().string() + "." + std::to_string(frame) +
                         file.extension().string());
  return named;
}

namespace {

// Succeeds only if the whole text is one number that fits T; range checks are left to the caller.
template <class T>
bool parse_number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

ParseResult parse(const std::vector<std::string>& arguments) {
  Options options;
  // These flags tell a value that was given from a default that happens to be the same, which the
  // steps after the loop need.
  bool map_given = false;
  bool main_map_given = false;
  bool kind_given = false;
  bool frames_given = false;
  ParseResult result;
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // Help ends the parsing at once, so later arguments are not checked, but a bad argument before
    // it is reported first.
    if (arg == "-h" || arg == "--help") {
      result.help = true;
      return result;
    }
    // Whatever does not begin with two dashes is taken as the script, even a word with a single
    // dash such as "-x".
    if (arg.rfind("--", 0) != 0) {
      if (options.script) return fail("more than one script given: " + arg);
      options.script = arg;
      continue;
    }
    // Each of these names takes a value. The set must match the chain below, whose last branch has
    // no test of its own: a name added here without a branch would have its value read as a frame
    // length.
    static const std::set<std::string> kValued = {"--kind", "--map", "--main-map", "--platform",
                                                  "--root", "--arg", "--frames", "--frame-ms",
                                                  "--dump-controls", "--dump-at", "--input",
                                                  "--host"};
    if (!kValued.contains(arg)) return fail("unknown option: " + arg);
    if (i + 1 >= arguments.size()) return fail("missing value for " + arg);
    // The next argument is the value whatever it looks like, so "--map --root" names a map
    // "--root". Advancing `i` keeps the loop from reading it again as an option.
    const std::string& value = arguments[++i];
    if (arg == "--kind") {
      kind_given = true;
      if (value == "app") options.state.kind = host::StateKind::application;
      else if (value == "game") options.state.kind = host::StateKind::game;
      else if (value == "editor") options.state.kind = host::StateKind::editor;
      else return fail("unknown kind: " + value);
    } else if (arg == "--map") {
      options.state.map_name = value;
      map_given = true;
    } else if (arg == "--main-map") {
      options.state.main_map_name = value;
      main_map_given = true;
    } else if (arg == "--platform") {
      options.state.platform = value;
    } else if (arg == "--root") {
      options.root = value;
    } else if (arg == "--arg") {
      const auto eq = value.find('=');
      // The split is at the first equals sign: "a=b=c" gives the name "a" and the value "b=c",
      // while "a" alone gets an empty value.
      if (eq == 0 || value.empty()) return fail("launch argument without a name: " + value);
      if (eq == std::string::npos) options.args.emplace_back(value, "");
      else options.args.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (arg == "--dump-controls") {
      options.dump_controls = value;
    } else if (arg == "--dump-at") {
      int frame = 0;
      if (!parse_number(value, frame) || frame < 0) return fail("bad dump frame: " + value);
      options.dump_at.push_back(frame);
    } else if (arg == "--input") {
      options.input = value;
    } else if (arg == "--host") {
      options.host = value;
    } else if (arg == "--frames") {
      frames_given = true;
      if (!parse_number(value, options.frames) || options.frames < 0)
        return fail("bad frame count: " + value);
    } else {  // --frame-ms
      // The range is tested in its positive form and then negated because comparisons with NaN are
      // false, so "nan" is refused as well.
      if (!parse_number(value, options.frame_ms) ||
          !(options.frame_ms > 0 && options.frame_ms <= kMaxFrameMs))
        return fail("bad frame length (more than 0 and at most 3600000 ms): " + value);
    }
  }
  // Only the name counts here; "test" without a value also makes a scene.
  const bool scene = std::any_of(options.args.begin(), options.args.end(),
                                 [](const auto& arg) { return arg.first == "test"; });
  // A map, platform or input option does not prevent the road. The kind is set here, ahead of the
  // application defaults further down, so the road receives those too.
  if (!kind_given && !options.script && !scene) {
    options.road = true;
    options.state.kind = host::StateKind::application;
    if (!frames_given) options.frames = kRoadFrames;
  }
  if (!options.dump_at.empty() && !options.dump_controls) {
    return fail("--dump-at needs --dump-controls FILE");
  }
  // This has to follow the choice of the road's frame limit: without --frames, a dump at 6000 is
  // accepted on the road but one at 1 is refused for a plain run, which has 0 frames. A dump at
  // exactly the last frame is allowed.
  for (const int frame : options.dump_at) {
    if (frame > options.frames) {
      return fail("dump frame " + std::to_string(frame) + " is past the last frame (" +
                  std::to_string(options.frames) + ")");
    }
  }
  // Looks at the names before the application defaults are filled in below.
  if (auto refused = host::refused_map_name(options.state)) return fail(*refused);
  if (!map_given && options.state.kind == host::StateKind::application) {
    options.state.map_name = "Script";
  }
  // The startup state shows no exit capsule.
  if (!main_map_given && options.state.kind == host::StateKind::application) {
    options.state.main_map_name = "app";
  }
  // Filled in last, so no early return can hand out options that were only partly checked.
  result.options = std::move(options);
  return result;
}

}  // namespace runner
