#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base": the framework start-up. Returns the framework table.
int open_base(lua_State* L);
}  // namespace framework
