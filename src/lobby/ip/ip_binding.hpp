// Module "Res/script/common/base/ip": sets the global `IP` once per state.
#pragma once

#include "lua/api.hpp"

namespace lobby {

int open_ip(lua_State* L);

}  // namespace lobby
