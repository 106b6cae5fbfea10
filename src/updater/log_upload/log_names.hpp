// The names of one log upload: the archive's file name, the address under
// which the upload can be browsed and the service address it goes to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace updater::log_upload {

// What the names are made of.
struct NameParts {
  std::optional<std::string> environment;  // the host's environment string, if any
  std::string prefix;                      // the caller's
  std::string platform;
  long long version = 0;                   // the host's, whole
  std::string user_id;
  std::string guest_id;
  std::string time;       // local time, "%Y_%m_%d_%H_%M_%S"
  std::string date;       // local date, "%Y-%m-%d"
  std::string lobby_map;  // "nil" where unset
};

struct LogService {
  std::string host;                 // host[:port]
  std::string default_environment;  // where the host gives no environment string
  bool secure = false;              // the upload over HTTPS (the web platform)
};

struct Names {
  std::string zip_name;    // "<prefix>--<platform>--...--<lobby map>.zip"
  std::string browse_url;  // plain HTTP, under the environment and the date
  std::string upload_url;  // the service's "/upload"
};

// A piece of the file name with every character outside letters, digits,
// '.', '_' and '-' replaced by '_', and a piece of only dots made "_", so
// no piece names a folder or climbs out of one.
std::string safe_piece(std::string_view text);

Names make_names(const NameParts& parts, const LogService& service);

// The age beyond which logs are removed: seven days, in seconds.
inline constexpr long long kExpirySeconds = 60LL * 60 * 24 * 7;

}  // namespace updater::log_upload
