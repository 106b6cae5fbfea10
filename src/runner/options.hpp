// The runner's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/script_state.hpp"

namespace runner {

// The longest frame, in milliseconds: frames * MS stays a count of
// milliseconds a double holds exactly.
inline constexpr double kMaxFrameMs = 3'600'000;

struct Options {
  host::StateInfo state;
  std::optional<std::filesystem::path> root;  // absent: `default_root`
  std::vector<std::pair<std::string, std::string>> args;  // launch arguments
  int frames = 0;
  double frame_ms = 16;
  std::optional<std::filesystem::path> script;
  // Where to write the control host's tree as JSON at exit, or, with
  // `dump_at`, once that many frames have run (a file each, named by
  // `dump_file`).
  std::optional<std::filesystem::path> dump_controls;
  std::vector<int> dump_at;
  // Timed input to deliver (see input_script.hpp) and the stand-in host's
  // settings (see host_settings.hpp).
  std::optional<std::filesystem::path> input;
  std::optional<std::filesystem::path> host;
  // The main road (no --kind, no script, no scene): the startup state from
  // the launch to the lobby map's game state, within `frames`.
  bool road = false;
};

// The road's frame limit when --frames is not given.
inline constexpr int kRoadFrames = 6000;

// The dump of frame N: FILE's name with ".N" before its extension.
std::filesystem::path dump_file(const std::filesystem::path& file, int frame);

struct ParseResult {
  std::optional<Options> options;  // absent on bad arguments
  std::string error;
  bool help = false;
};

ParseResult parse(const std::vector<std::string>& arguments);
extern const char* const kUsage;

// The file root when none is given: `client` in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share); nothing without either variable.
std::optional<std::filesystem::path> default_root(const char* xdg_data_home, const char* home);

}  // namespace runner
