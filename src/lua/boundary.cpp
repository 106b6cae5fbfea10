#include "lua/boundary.hpp"

namespace lua {

void raise(lua_State* L, const std::string& message) {
  luaL_where(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  lua_error(L);
  // lua_error does not return; the C++ build of Lua throws from it.
  throw Error("unreachable");
}

}  // namespace lua
