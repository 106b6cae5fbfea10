#include "lua/boundary.hpp"

namespace lua {

namespace {

// Entered only through a protected call of error_text.
int text_form(lua_State* L) {
  luaL_tolstring(L, 1, nullptr);
  return 1;
}

}  // namespace

void raise(lua_State* L, const std::string& message) {
  luaL_where(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  lua_error(L);
  // lua_error does not return; the C++ build of Lua throws from it.
  throw Error("unreachable");
}

std::string error_text(lua_State* L, int index) {
  index = lua_absindex(L, index);
  size_t size = 0;
  if (lua_type(L, index) == LUA_TSTRING) {
    const char* text = lua_tolstring(L, index, &size);
    return std::string(text, size);
  }
  if (lua_checkstack(L, 2)) {
    lua_pushvalue(L, index);
    if (lua_type(L, -1) == LUA_TNUMBER) {
      const char* text = lua_tolstring(L, -1, &size);  // converts the copy only
      std::string result(text, size);
      lua_pop(L, 1);
      return result;
    }
    lua_pushcfunction(L, text_form);
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING) {
      const char* text = lua_tolstring(L, -1, &size);
      std::string result(text, size);
      lua_pop(L, 1);
      return result;
    }
    lua_pop(L, 1);
  }
  return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

}  // namespace lua
