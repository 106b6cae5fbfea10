// The game-map data and object model's native modules.
#pragma once

#include "host/module_registry.hpp"

namespace game {

void register_modules(host::ModuleRegistry& registry);

}  // namespace game
