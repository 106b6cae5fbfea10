// Module "Res/script/common/base/ip": sets the global `IP` once per state.
#pragma once

#include <string>

#include "lua/api.hpp"

namespace lobby {

int open_ip(lua_State* L);

// The current value of the global `IP` (read raw), empty when it is not a
// text.
std::string entrance_address(lua_State* L);

}  // namespace lobby
