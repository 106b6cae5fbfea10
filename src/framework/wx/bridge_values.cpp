#include "framework/wx/bridge_values.hpp"

#include <string>

#include "framework/json/json.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

void push_json_array(lua_State* L, int count) {
  lua_createtable(L, count, 0);
  lua_insert(L, -1 - count);
  for (int i = count; i >= 1; --i) lua_rawseti(L, -1 - i, i);
  json::push_encoded(L, -1, host::ScriptState::of(L).data<json::EncodeRoom>());
  lua_remove(L, -2);
}

int push_elements(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (!lua_istable(L, index)) lua::raise(L, std::string("a JSON array was expected, not ") + luaL_typename(L, index));
  lua_Integer last = 0;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pop(L, 1);
    if (lua_isinteger(L, -1) && lua_tointeger(L, -1) > last) last = lua_tointeger(L, -1);
  }
  if (last > 1000000) lua::raise(L, "a JSON list of " + std::to_string(last) + " positions is too long");
  luaL_checkstack(L, static_cast<int>(last), "too many values in a JSON list");
  for (lua_Integer i = 1; i <= last; ++i) lua_rawgeti(L, index, i);
  return static_cast<int>(last);
}

bool push_pending(lua_State* L, int index, lua_Integer number) {
  if (lua_rawgeti(L, index, number) != LUA_TNIL) return true;
  lua_pop(L, 1);
  return false;
}

bool take_pending(lua_State* L, int index, lua_Integer number) {
  index = lua_absindex(L, index);
  if (!push_pending(L, index, number)) return false;
  lua_pushnil(L);
  lua_rawseti(L, index, number);
  return true;
}

}  // namespace framework
