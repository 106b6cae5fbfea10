/*
 * Binds each lobby module name to the native function that opens it. The openers go in through
 * `lua::fn`, so an exception derived from std::exception inside one reaches the script as a Lua
 * error.
 */
#include "lobby/modules.hpp"

#include "framework/same_module.hpp"
#include "framework/module_names.hpp"
#include "lobby/account/account_binding.hpp"
#include "lobby/disconnect/disconnect_binding.hpp"
#include "lobby/ip/ip_binding.hpp"
#include "lobby/lobby/lobby_binding.hpp"
#include "lobby/request/request_binding.hpp"
#include "lua/boundary.hpp"

namespace lobby {

void register_modules(host::ModuleRegistry& registry) {
  registry.add(module_names::lobby, lua::fn<open_lobby>);
  // Takes the address of the short name's constant as a template argument; `open_lobby` itself is
  // registered once.
  registry.add(module_names::lobby_path, lua::fn<framework::same_module<&module_names::lobby>>);
  registry.add(module_names::ip, lua::fn<open_ip>);
  registry.add(module_names::request, lua::fn<open_request>);
  registry.add(module_names::account, lua::fn<open_account>);
  registry.add(framework::module_names::disconnect, lua::fn<open_disconnect>);
}

}  // namespace lobby
