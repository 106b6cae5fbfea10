// The entrance address of the environment a state runs in: taken from the
// host's script-environment string (the text between its first two
// slashes), else the built-in default entrance; the launch argument
// `server` replaces either. The address names a folder of the update tree
// and a part of a script path, so a value with anything but host and port
// characters is refused and the default entrance taken in its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lobby::ip {

// The built-in default entrance (a build setting).
std::string_view default_entrance();

// The text between the first and the second slash (possibly empty);
// nothing when the text holds no two slashes.
std::optional<std::string> between_slashes(std::string_view environment);

// Letters, digits, '.', '-', '_', ':', '[' and ']' (a host name, a numeric
// address of either kind, a port), never ".." and never "." alone.
bool acceptable(std::string_view address);

struct Sources {
  std::optional<std::string> environment;  // the host's environment string
  std::optional<std::string> server;       // the launch argument `server`
};

struct Choice {
  std::optional<std::string> address;  // nothing: no address this time
  // The address the environment string gave (logged as found), if any.
  std::optional<std::string> from_environment;
  // The sources whose value was refused: "environment", "server".
  std::vector<std::string> refused;
};

Choice choose(const Sources& sources, std::string_view fallback = default_entrance());

}  // namespace lobby::ip
