/*
 * Turns a log level into its lowercase name, with "?" for values outside the enumerators.
 */
#include "host/logger.hpp"

namespace host {

std::string_view level_name(Level level) {
  switch (level) {
    case Level::debug: return "debug";
    case Level::info: return "info";
    case Level::warn: return "warn";
    case Level::error: return "error";
    case Level::alert: return "alert";
  }
  return "?";
}

}  // namespace host
