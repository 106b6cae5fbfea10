#include "controls/modules.hpp"

#include "controls/exit_capsule/exit_capsule_binding.hpp"
#include "framework/module_names.hpp"
#include "lua/boundary.hpp"

namespace controls {

void register_modules(host::ModuleRegistry& registry) {
  registry.add(framework::module_names::exit_capsule, lua::fn<open_exit_capsule>);
}

}  // namespace controls
