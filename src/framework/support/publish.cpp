/*
 * Stores one value under a name in the chosen places, each tested as its own bit, so kGlobal |
 * kBase is 3 and reaches both.
 */
#include "framework/support/publish.hpp"

#include "framework/base_table.hpp"

namespace framework {

void publish(lua_State* L, const char* name, unsigned places) {
  const int value = lua_gettop(L);
  if (places & kGlobal) {
    lua_pushvalue(L, value);
    lua_setglobal(L, name);
  }
  if (places & kBase) set_base_member(L, name);
  if (places & kCoroutine) {
    if (lua_getglobal(L, "coroutine") == LUA_TTABLE) {
      lua_pushvalue(L, value);
      lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
  }
  // Cutting to below the value pops it whatever the steps above left on the stack.
  lua_settop(L, value - 1);
}

void export_function(lua_State* L, int record, const char* field, lua_CFunction function,
                     const char* name, unsigned places) {
  // A negative index would point elsewhere once the function is pushed.
  record = lua_absindex(L, record);
  lua_pushcfunction(L, function);
  lua_pushvalue(L, -1);
  lua_setfield(L, record, field);
  publish(L, name, places);
}

}  // namespace framework
