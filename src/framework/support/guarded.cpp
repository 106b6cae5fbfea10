/*
 * Runs a Lua call so that an error ends up in the log and as a false result.
 */
#include "framework/support/guarded.hpp"

#include "host/script_state.hpp"
#include "lua/stack.hpp"

namespace framework {

bool guarded_call(lua_State* L, int nargs) {
  // With two arguments and a top of 5 this is 3: the handler is inserted there and the function
  // moves up to 4.
  const int function = lua_gettop(L) - nargs;
  lua_pushcfunction(L, host::traceback_handler);
  lua_insert(L, function);
  const bool ok = lua_pcall(L, nargs, 0, function) == LUA_OK;
  if (!ok) {
    log_error(L, lua::to_view(L, -1));
    lua_pop(L, 1);
  }
  lua_remove(L, function);
  return ok;
}

}  // namespace framework
