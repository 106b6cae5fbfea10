// The framework table `base`, as the modules that hang members on it reach it.
#pragma once

#include "lua/api.hpp"

namespace framework {

// Pushes the global `base`; raises when the framework start-up has not made it.
inline void push_base(lua_State* L) {
  if (lua_getglobal(L, "base") != LUA_TTABLE) luaL_error(L, "`base` is missing");
}

// Sets the value on top as the member `name` of `base`, leaving it on top.
inline void set_base_member(lua_State* L, const char* name) {
  push_base(L);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

// Pushes the class of a kind of record: its metatable, made on first use
// under `key` in the registry, through which the records read `methods`
// and, when given, the type tag `type`; `length`, when given, is `#`.
inline void push_record_class(lua_State* L, const char* key, const luaL_Reg* methods,
                              const char* type_tag = nullptr, lua_CFunction length = nullptr) {
  if (!luaL_newmetatable(L, key)) return;
  luaL_setfuncs(L, methods, 0);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  if (type_tag) {
    lua_pushstring(L, type_tag);
    lua_setfield(L, -2, "type");
  }
  if (length) {
    lua_pushcfunction(L, length);
    lua_setfield(L, -2, "__len");
  }
}

}  // namespace framework
