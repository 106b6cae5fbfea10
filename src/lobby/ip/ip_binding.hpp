// Module "Res/script/common/base/ip": sets the global `IP` once per state.
#pragma once

#include <string>

#include "lua/api.hpp"

namespace lobby {

int open_ip(lua_State* L);

// The state's entrance address as the host set it (its environment string
// and the launch argument `server`, through the address rule), or as the
// startup application chose since; empty when the state has none. Never
// the global `IP`, which any script of the state may rewrite.
std::string entrance_address(lua_State* L);

// The startup application's own choice of address: taken (and `IP` set)
// only when the address rule accepts it.
bool choose_entrance_address(lua_State* L, const std::string& address);

}  // namespace lobby
