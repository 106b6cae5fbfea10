// Local time texts of a system-clock reading, for names and addresses.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace updater {

// The local time of `ms` (milliseconds since the epoch) in strftime's
// `format`.
inline std::string local_time(std::int64_t ms, const char* format) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[64];
  return std::string(text, std::strftime(text, sizeof text, format, &parts));
}

}  // namespace updater
