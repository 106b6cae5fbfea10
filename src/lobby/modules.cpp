#include "lobby/modules.hpp"

#include "framework/same_module.hpp"
#include "lobby/lobby/lobby_binding.hpp"
#include "lua/boundary.hpp"

namespace lobby {

void register_modules(host::ModuleRegistry& registry) {
  registry.add(module_names::lobby, lua::fn<open_lobby>);
  registry.add(module_names::lobby_path, lua::fn<framework::same_module<&module_names::lobby>>);
}

}  // namespace lobby
