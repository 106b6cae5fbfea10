#include "lobby/modules.hpp"

#include "lobby/lobby/lobby_binding.hpp"
#include "lua/boundary.hpp"

namespace lobby {

void register_modules(host::ModuleRegistry& registry) {
  registry.add(module_names::lobby, lua::fn<open_lobby>);
}

}  // namespace lobby
