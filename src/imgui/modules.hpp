// Registers the immediate-mode kit's native modules.
#pragma once

#include "host/module_registry.hpp"

namespace imgui {

void register_modules(host::ModuleRegistry& registry);

}  // namespace imgui
