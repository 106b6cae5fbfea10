// The startup application's native modules.
#pragma once

#include "host/module_registry.hpp"

namespace startup {

void register_modules(host::ModuleRegistry& registry);

}  // namespace startup
