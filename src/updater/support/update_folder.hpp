// The update folder of the state's entrance: "Update/" and the entrance
// address the host set (lobby/ip), never a global a script may rewrite.
// Every use takes it from here, so an address the address rule refuses, or
// one that would leave the root's update folder, gives no folder at all.
#pragma once

#include <optional>
#include <string>

#include "lua/api.hpp"

namespace updater {

// "Update/<address>", relative to the host's file root; nothing when the
// state has no acceptable address.
std::optional<std::string> update_folder(lua_State* L);

// As update_folder, or a Lua error that says why there is none.
std::string checked_update_folder(lua_State* L);

}  // namespace updater
