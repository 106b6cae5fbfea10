// Registers every native module of the framework.
#pragma once

#include "host/module_registry.hpp"

namespace framework {

void register_modules(host::ModuleRegistry& registry);

}  // namespace framework
