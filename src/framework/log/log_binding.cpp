#include "framework/log/log_binding.hpp"

#include "lua/boundary.hpp"

namespace framework {

namespace {

// Upvalues: 1 the output function as it was at load, 2 string.format.
// With a format text alone the text goes out unchanged; with further values
// it is formatted first.
int formatted_output(lua_State* L) {
  const int nargs = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  if (nargs <= 1) {
    lua_insert(L, 1);
    lua_call(L, nargs, 0);
    return 0;
  }
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_rotate(L, 1, 2);  // output, format, args...
  lua_call(L, nargs, 1);
  lua_call(L, 1, 0);
  return 0;
}

// Upvalue: string.format. Always formats.
int format_text(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

void push_string_format(lua_State* L) {
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_getfield(L, -1, LUA_STRLIBNAME);
  lua_getfield(L, -1, "format");
  lua_replace(L, -3);
  lua_pop(L, 1);
}

void push_formatted(lua_State* L, int output) {
  lua_pushvalue(L, output);
  push_string_format(L);
  lua::push<formatted_output>(L, 2);
}

constexpr const char* kLevels[] = {"debug", "info", "warn", "error", "alert"};

}  // namespace

int open_log(lua_State* L) {
  if (lua_getglobal(L, "log") != LUA_TTABLE) {
    lua::raise(L, "the host's logger `log` is missing");
  }
  const int log = lua_gettop(L);
  for (const char* level : kLevels) {
    lua_getfield(L, log, level);
    push_formatted(L, -1);
    lua_pushfstring(L, "%sf", level);
    lua_insert(L, -2);
    lua_settable(L, log);
    lua_pop(L, 1);
  }
  push_string_format(L);
  lua::push<format_text>(L, 1);
  lua_setglobal(L, "fmt");
  lua_getglobal(L, "print");
  push_formatted(L, -1);
  lua_setglobal(L, "printf");
  lua_pop(L, 1);
  return 1;
}

}  // namespace framework
