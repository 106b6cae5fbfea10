// The framework table `base`, as the modules that hang members on it reach it.
#pragma once

#include <string>

#include "framework/support/kept.hpp"
#include "lua/api.hpp"
#include "lua/boundary.hpp"

namespace framework {

// Pushes the global `name`, read without metamethods; returns whether it
// is a table.
inline bool find_global_table(lua_State* L, const char* name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushstring(L, name);
  const int type = lua_rawget(L, -2);
  lua_remove(L, -2);
  return type == LUA_TTABLE;
}

// Pushes the global table `name`; raises when the framework start-up has
// not made it.
inline void push_global_table(lua_State* L, const char* name) {
  if (!find_global_table(L, name)) lua::raise(L, "`" + std::string(name) + "` is missing");
}

// The key the framework table is kept under from the start-up on.
inline constexpr char kFrameworkTableKey = 0;

// Pushes the framework table: the one the start-up made, so a script that
// stores another table under the global `base` (a raw host scene) leaves
// the framework's modules and callbacks on theirs; before the start-up,
// the global `base`.
inline void push_base(lua_State* L) {
  if (!push_kept(L, &kFrameworkTableKey)) push_global_table(L, "base");
}

// Pushes `game_events`, the guarded table of game and frame callbacks.
inline void push_game_events(lua_State* L) { push_global_table(L, "game_events"); }

// Stores each of `callbacks` (ended by a null name) in `game_events`, as
// the host calls them.
inline void set_game_callbacks(lua_State* L, const luaL_Reg* callbacks) {
  push_game_events(L);
  for (const luaL_Reg* callback = callbacks; callback->name; ++callback) {
    lua_pushcfunction(L, callback->func);
    lua_setfield(L, -2, callback->name);
  }
  lua_pop(L, 1);
}

// Pushes the value of `base[name]` as it is now: for members that other
// modules' scripts provide (`unit`, `player`, ...), read at the moment of use.
inline void push_base_member(lua_State* L, const char* name) {
  push_base(L);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

// Pushes the game facade `base.game`.
inline void push_game_facade(lua_State* L) {
  push_base(L);
  if (lua_getfield(L, -1, "game") != LUA_TTABLE) lua::raise(L, "`base.game` is missing");
  lua_remove(L, -2);
}

// Sets the value on top as the member `name` of `base`, leaving it on top.
inline void set_base_member(lua_State* L, const char* name) {
  push_base(L);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

// Pushes the class of a kind of record: its metatable, made on first use
// and kept under `key`, through which the records read `methods`
// and, when given, the type tag `type`; `length`, when given, is `#`.
inline void push_record_class(lua_State* L, const char* key, const luaL_Reg* methods,
                              const char* type_tag = nullptr, lua_CFunction length = nullptr) {
  if (!push_kept_metatable(L, key)) return;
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
