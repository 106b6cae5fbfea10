#include "framework/support/guarded.hpp"

#include "host/script_state.hpp"
#include "lua/stack.hpp"

namespace framework {

void log_line(lua_State* L, host::Level level, std::string_view text) {
  host::ScriptState::of(L).services().logger.log(level, text);
}

void log_error(lua_State* L, std::string_view text) { log_line(L, host::Level::error, text); }

bool guarded_call(lua_State* L, int nargs) {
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
