// The lobby subsystem's native modules.
#pragma once

#include "host/module_registry.hpp"

namespace lobby {

namespace module_names {
inline constexpr const char* lobby = "base.lobby";
inline constexpr const char* lobby_path = "Res/script/common/base/lobby";
}  // namespace module_names

void register_modules(host::ModuleRegistry& registry);

}  // namespace lobby
