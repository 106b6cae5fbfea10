// The host's levelled logger and plain print output.
#pragma once

#include <string_view>

namespace host {

enum class Level { debug, info, warn, error, alert };

std::string_view level_name(Level level);

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void log(Level level, std::string_view text) = 0;
  // Plain print output (the script's `print`), one call per printed line.
  virtual void print(std::string_view text) = 0;
};

}  // namespace host
