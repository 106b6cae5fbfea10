/*
 * Gathers the functions of four lists into one new Lua table and returns it.
 */
#include "scenes/host/host_binding.hpp"

#include "lua/boundary.hpp"

namespace scenes {

int open_host(lua_State* L) {
  lua_newtable(L);
  for (const luaL_Reg* list : {kControlFunctions, kTimerFunctions, kHttpFunctions, kWorldFunctions}) {
    lua::set_functions(L, list);
  }
  return 1;
}

}  // namespace scenes
