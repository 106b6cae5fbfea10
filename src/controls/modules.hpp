// The component library's native modules.
#pragma once

#include "host/module_registry.hpp"

namespace controls {

void register_modules(host::ModuleRegistry& registry);

}  // namespace controls
