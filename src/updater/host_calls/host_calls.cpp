#include "updater/host_calls/host_calls.hpp"

#include "framework/co/co_binding.hpp"
#include "host/file_library.hpp"
#include "lua/boundary.hpp"

namespace updater::host_calls {

namespace {

// Calls `operation` with the `nargs` values on top of the stack and the
// completion appended, and gives what the completion receives.
int wait_for(lua_State* L, lua_CFunction operation, int nargs) {
  lua_settop(L, nargs);
  lua_pushcfunction(L, operation);
  lua_insert(L, 1);
  return framework::await_call(L);
}

}  // namespace

int unzip(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushnil(L);  // no progress reports
  return wait_for(L, lua::fn<host::io_unzip>, 3);
}

int apply_patch(lua_State* L) {
  for (int i = 1; i <= 3; ++i) luaL_checkstring(L, i);
  return wait_for(L, lua::fn<host::io_apply_patch>, 3);
}

int serialize(lua_State* L) { return wait_for(L, lua::fn<host::io_serialize>, 0); }

}  // namespace updater::host_calls
