#include "runner/options.hpp"

#include <charconv>
#include <set>

namespace runner {

const char* const kUsage =
    "usage: client [--kind app|game|editor] [--map NAME] [--main-map NAME]\n"
    "              [--platform NAME] [--root DIR] [--arg NAME[=VALUE]]...\n"
    "              [--frames N] [--frame-ms MS] [--dump-controls FILE] [SCRIPT.lua]\n";

namespace {

template <class T>
bool parse_number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

ParseResult parse(const std::vector<std::string>& arguments) {
  Options options;
  bool map_given = false;
  ParseResult result;
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == "-h" || arg == "--help") {
      result.help = true;
      return result;
    }
    if (arg.rfind("--", 0) != 0) {
      if (options.script) return fail("more than one script given: " + arg);
      options.script = arg;
      continue;
    }
    static const std::set<std::string> kValued = {"--kind", "--map", "--main-map", "--platform",
                                                  "--root", "--arg", "--frames", "--frame-ms",
                                                  "--dump-controls"};
    if (!kValued.contains(arg)) return fail("unknown option: " + arg);
    if (i + 1 >= arguments.size()) return fail("missing value for " + arg);
    const std::string& value = arguments[++i];
    if (arg == "--kind") {
      if (value == "app") options.state.kind = host::StateKind::application;
      else if (value == "game") options.state.kind = host::StateKind::game;
      else if (value == "editor") options.state.kind = host::StateKind::editor;
      else return fail("unknown kind: " + value);
    } else if (arg == "--map") {
      options.state.map_name = value;
      map_given = true;
    } else if (arg == "--main-map") {
      options.state.main_map_name = value;
    } else if (arg == "--platform") {
      options.state.platform = value;
    } else if (arg == "--root") {
      options.root = value;
    } else if (arg == "--arg") {
      const auto eq = value.find('=');
      if (eq == 0 || value.empty()) return fail("launch argument without a name: " + value);
      if (eq == std::string::npos) options.args.emplace_back(value, "");
      else options.args.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (arg == "--dump-controls") {
      options.dump_controls = value;
    } else if (arg == "--frames") {
      if (!parse_number(value, options.frames) || options.frames < 0)
        return fail("bad frame count: " + value);
    } else {  // --frame-ms
      if (!parse_number(value, options.frame_ms) || !(options.frame_ms > 0))
        return fail("bad frame length: " + value);
    }
  }
  if (auto refused = host::refused_map_name(options.state)) return fail(*refused);
  if (!map_given && options.state.kind == host::StateKind::application) {
    options.state.map_name = "Script";
  }
  result.options = std::move(options);
  return result;
}

}  // namespace runner
