// The script-environment string of a headless process: none until set.
#pragma once

#include "host/environment.hpp"

namespace host {

class MemoryEnvironment final : public ScriptEnvironment {
 public:
  std::optional<std::string> environment_string() const override { return text; }

  std::optional<std::string> text;
};

}  // namespace host
