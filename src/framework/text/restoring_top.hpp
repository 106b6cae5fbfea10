// Writers that build their text on the Lua stack and may stop with an error
// of ours put the stack top back as it was before they raise.
#pragma once

#include <string>

#include "lua/api.hpp"
#include "lua/boundary.hpp"

namespace framework::text {

template <class Write>
std::string restoring_top(lua_State* L, Write write) {
  const int top = lua_gettop(L);
  std::string text;
  try {
    text = write();
  } catch (const lua::Error&) {
    lua_settop(L, top);
    throw;
  }
  lua_settop(L, top);
  return text;
}

}  // namespace framework::text
