#include "updater/support/update_folder.hpp"

#include "host/script_state.hpp"
#include "lobby/ip/ip.hpp"
#include "lobby/ip/ip_binding.hpp"
#include "lua/boundary.hpp"
#include "updater/local_version/local_version.hpp"

namespace updater {

std::optional<std::string> update_folder(lua_State* L) {
  const std::string address = lobby::entrance_address(L);
  if (address.empty() || !lobby::ip::acceptable(address)) return std::nullopt;
  std::string folder = "Update/" + address;
  const auto& root = host::ScriptState::of(L).services().files.root();
  if (!local_version::inside_update_folder(root, folder)) return std::nullopt;
  return folder;
}

std::string checked_update_folder(lua_State* L) {
  auto folder = update_folder(L);
  if (!folder) lua::raise(L, "the state has no acceptable entrance address for its update folder");
  return std::move(*folder);
}

}  // namespace updater
