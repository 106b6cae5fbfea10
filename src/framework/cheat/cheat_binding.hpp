#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.cheat": loads the launch-argument module and sets base.cheat.
int open_cheat(lua_State* L);
}  // namespace framework
