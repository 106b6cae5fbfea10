#pragma once
#include "lua/api.hpp"
namespace framework {
// Modules "Res/script/common/base/class" and "Res/script/common/class":
// set `class` and `instance_of` unless a global `class` exists.
int open_class(lua_State* L);
}  // namespace framework
