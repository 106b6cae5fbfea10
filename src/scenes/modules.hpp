// The native modules of the demonstration and self-check scenes.
#pragma once

#include "host/module_registry.hpp"

namespace scenes {

void register_modules(host::ModuleRegistry& registry);

}  // namespace scenes
