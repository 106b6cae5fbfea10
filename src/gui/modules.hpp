// Registers every native module of the GUI framework.
#pragma once

#include "host/module_registry.hpp"

namespace gui {

void register_modules(host::ModuleRegistry& registry);

}  // namespace gui
