// The framework table `base`, as the modules that hang members on it reach it.
#pragma once

#include "lua/api.hpp"

namespace framework {

// Pushes the global `base`; raises when the framework start-up has not made it.
inline void push_base(lua_State* L) {
  if (lua_getglobal(L, "base") != LUA_TTABLE) luaL_error(L, "`base` is missing");
}

}  // namespace framework
