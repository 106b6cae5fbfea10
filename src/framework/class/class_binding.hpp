#pragma once
#include "lua/api.hpp"
namespace framework {
// Modules "Res/script/common/base/class" and "Res/script/common/class":
// set `class` and `instance_of` unless a global `class` exists.
int open_class(lua_State* L);
// Pushes a new class named by the text at `name` on the base at `base` (0
// for none), as `class` does.
void push_new_class(lua_State* L, int name, int base);
}  // namespace framework
