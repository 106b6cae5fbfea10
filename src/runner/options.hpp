// The runner's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/script_state.hpp"

namespace runner {

struct Options {
  host::StateInfo state;
  std::filesystem::path root = "client-data";
  std::vector<std::pair<std::string, std::string>> args;  // launch arguments
  int frames = 0;
  double frame_ms = 16;
  std::optional<std::filesystem::path> script;
  // Where to write the control host's tree as JSON at exit.
  std::optional<std::filesystem::path> dump_controls;
};

struct ParseResult {
  std::optional<Options> options;  // absent on bad arguments
  std::string error;
  bool help = false;
};

ParseResult parse(const std::vector<std::string>& arguments);
extern const char* const kUsage;

}  // namespace runner
