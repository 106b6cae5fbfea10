/*
 * Pairs the name "host" with the opener open_host in the registry the caller passes.
 */
#include "scenes/modules.hpp"

#include "lua/boundary.hpp"
#include "scenes/host/host_binding.hpp"
#include "scenes/module_names.hpp"

namespace scenes {

void register_modules(host::ModuleRegistry& registry) {
  registry.add(module_names::host, lua::fn<open_host>);
}

}  // namespace scenes
