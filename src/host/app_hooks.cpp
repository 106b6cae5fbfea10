/*
 * Keeps hook functions in one registry table per Lua state, made on the first store. Storing then
 * gives the app only the hook's name, and a later call finds the function by it.
 */
#include "host/app_hooks.hpp"

#include <string>

namespace host {

namespace {

const char kHooks = 0;  // the registry key of the state's hook table

}  // namespace

void keep_app_hook(lua_State* L, std::string_view name, int index) {
  // Made absolute first, since the pushes below would shift what a relative index such as -1
  // points to.
  index = lua_absindex(L, index);
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kHooks) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kHooks);
  }
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, index);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  ScriptState::of(L).services().app.store_hook(ScriptState::of(L), name);
}

Outcome call_app_hook(ScriptState& state, std::string_view name) {
  lua_State* L = state.lua();
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kHooks) != LUA_TTABLE) {
    lua_pop(L, 1);
    return {};
  }
  lua_pushlstring(L, name.data(), name.size());
  if (lua_rawget(L, -2) != LUA_TFUNCTION) {
    lua_pop(L, 2);
    return {};
  }
  lua_remove(L, -2);
  return state.call_pushed("app hook " + std::string(name), 0);
}

}  // namespace host
