/*
 * Builds `print` and the `log` table as Lua globals; the functions behind them look up the
 * services of the state they are called from, so they keep nothing of their own.
 */
#include "host/globals.hpp"

#include <string>

#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace host {

namespace {

// Reads from 1 to the stack top, so it must run before anything else is pushed.
std::string joined_text(lua_State* L) { return lua::joined_text(L, 1, lua_gettop(L)); }

int host_print(lua_State* L) {
  ScriptState::of(L).services().logger.print(joined_text(L));
  return 0;
}

template <Level level>
int host_log(lua_State* L) {
  ScriptState::of(L).services().logger.log(level, joined_text(L));
  return 0;
}

const luaL_Reg kLogFunctions[] = {
    {"debug", lua::fn<host_log<Level::debug>>}, {"info", lua::fn<host_log<Level::info>>},
    {"warn", lua::fn<host_log<Level::warn>>},   {"error", lua::fn<host_log<Level::error>>},
    {"alert", lua::fn<host_log<Level::alert>>}, {nullptr, nullptr},
};

}  // namespace

void install_host_globals(lua_State* L) {
  lua::push<host_print>(L);
  lua_setglobal(L, "print");
  lua_newtable(L);
  lua::set_functions(L, kLogFunctions);
  lua_setglobal(L, "log");
}

}  // namespace host
