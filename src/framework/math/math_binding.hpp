#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.math": sets `math` of `base` (angles in degrees).
int open_math(lua_State* L);
}  // namespace framework
