// The host's script-environment string: a text the host gives each state
// about the environment its scripts run in (the entrance address stands
// between its first two slashes), or nothing when the host gives none.
#pragma once

#include <optional>
#include <string>

namespace host {

class ScriptEnvironment {
 public:
  virtual ~ScriptEnvironment() = default;
  virtual std::optional<std::string> environment_string() const = 0;
};

}  // namespace host
