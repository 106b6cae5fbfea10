// Registers the native modules of every subsystem, in the order the
// subsystems build on each other.
#pragma once

#include "host/module_registry.hpp"

namespace client {

void register_modules(host::ModuleRegistry& registry);

}  // namespace client
