/*
 * Offers scripts two merges that change their first table in place and return it; a nil second
 * argument adds nothing.
 */
#include "startup/settings/merge/merge_binding.hpp"

#include "lua/boundary.hpp"

namespace startup::settings {

void append_children(lua_State* L, int record, int list) {
  // Both indexes are made absolute first, because the pushes below would shift relative ones.
  record = lua_absindex(L, record);
  list = lua_absindex(L, list);
  lua_Integer end = static_cast<lua_Integer>(lua_rawlen(L, record));
  for (lua_Integer i = 1; lua_rawgeti(L, list, i) != LUA_TNIL; ++i) lua_rawseti(L, record, ++end);
  // Drops the nil that ended the loop.
  lua_pop(L, 1);
}

void merge_into(lua_State* L, int into, int from) {
  into = lua_absindex(L, into);
  from = lua_absindex(L, from);
  if (lua_rawequal(L, into, from)) return;
  lua_pushnil(L);
  while (lua_next(L, from) != 0) {
    // Copies the key under the value: lua_rawset takes one key and the value, and the other key
    // stays on top for the next lua_next.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, into);
  }
}

// merge_array(template, controls): the template record, its children
// appended, made a panel.
int merge_array(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!lua_isnoneornil(L, 2)) {
    luaL_checktype(L, 2, LUA_TTABLE);
    append_children(L, 1, 2);
  }
  lua_settop(L, 1);
  // The type is set even when no controls were given, replacing any the record had.
  lua_pushliteral(L, "panel");
  lua_setfield(L, 1, "__ui_type");
  return 1;
}

// merge_table(attr, new_attr): attr, changed in place.
int merge_table(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!lua_isnoneornil(L, 2)) {
    luaL_checktype(L, 2, LUA_TTABLE);
    merge_into(L, 1, 2);
  }
  lua_settop(L, 1);
  return 1;
}

int open_settings_merge(lua_State* L) {
  static const luaL_Reg kMembers[] = {{"merge_array", lua::fn<merge_array>}, {"merge_table", lua::fn<merge_table>}, {nullptr, nullptr}};
  luaL_newlib(L, kMembers);
  return 1;
}

}  // namespace startup::settings
