// Writers that build their text on the Lua stack and may stop with an error
// of ours put the stack top back as it was before they raise.
#pragma once

#include "lua/api.hpp"
#include "lua/boundary.hpp"

namespace framework::text {

template <class Write>
auto restoring_top(lua_State* L, Write write) -> decltype(write()) {
  const int top = lua_gettop(L);
  try {
    auto text = write();
    lua_settop(L, top);
    return text;
  } catch (const lua::Error&) {
    lua_settop(L, top);
    throw;
  }
}

}  // namespace framework::text
