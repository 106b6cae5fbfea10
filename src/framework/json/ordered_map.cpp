#include "framework/json/ordered_map.hpp"

#include "lua/boundary.hpp"

namespace framework::ordered_map {

namespace {

int ordered_next(lua_State* L);

// __newindex(map, key, value)
int ordered_set(lua_State* L) {
  store(L, 1, 2, 3);
  return 0;
}

// __pairs(map) -> next, map, nil
int ordered_pairs(lua_State* L) {
  lua_pushcfunction(L, lua::fn<ordered_next>);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

// next(map, key) -> the visible entry after `key`, or nothing.
int ordered_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  push_parts(L, 1);
  const int places = lua_gettop(L);
  const int keys = places - 1;
  const int values = places - 2;
  lua_Integer place = 0;
  if (!lua_isnil(L, 2)) {
    lua_pushvalue(L, 2);
    lua_rawget(L, places);
    if (!lua_isinteger(L, -1)) lua::raise(L, "invalid key to 'next'");
    place = lua_tointeger(L, -1);
    lua_pop(L, 1);
  }
  const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, keys));
  while (++place <= count) {
    lua_rawgeti(L, keys, place);
    lua_pushvalue(L, -1);
    lua_rawget(L, values);
    if (entry_is_live(L, places, place)) return 2;
    lua_pop(L, 2);
  }
  return 0;
}

// __debugger_extand(map): the display form for the remote debugger, a list
// of the key texts in order, each key text also mapped to its value.
int debugger_extand(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_newtable(L);
  const int display = lua_gettop(L);
  lua_Integer n = 0;
  for_each(L, 1, [&] {
    luaL_tolstring(L, -2, nullptr);
    lua_pushvalue(L, -1);
    lua_rawseti(L, display, ++n);
    lua_pushvalue(L, -2);
    lua_rawset(L, display);
  });
  return 1;
}

}  // namespace

void push_new(lua_State* L) {
  lua_newtable(L);                 // the map
  lua_createtable(L, 0, 6);        // its metatable
  lua_newtable(L);
  lua_setfield(L, -2, "__index");
  lua_newtable(L);
  lua_setfield(L, -2, "__keys");
  lua_newtable(L);
  lua_setfield(L, -2, "__places");
  lua_pushcfunction(L, lua::fn<ordered_set>);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, lua::fn<ordered_pairs>);
  lua_setfield(L, -2, "__pairs");
  lua_pushcfunction(L, lua::fn<debugger_extand>);
  lua_setfield(L, -2, "__debugger_extand");
  lua_setmetatable(L, -2);
}

void push_parts(lua_State* L, int map) {
  map = lua_absindex(L, map);
  if (!lua_getmetatable(L, map)) lua::raise(L, "not an ordered map");
  lua_getfield(L, -1, "__index");
  lua_getfield(L, -2, "__keys");
  lua_getfield(L, -3, "__places");
  if (!lua_istable(L, -1) || !lua_istable(L, -2) || !lua_istable(L, -3)) {
    lua::raise(L, "not an ordered map");
  }
  lua_remove(L, -4);
}

bool entry_is_live(lua_State* L, int places, lua_Integer place) {
  if (lua_isnil(L, -1)) return false;
  lua_pushvalue(L, -2);
  lua_rawget(L, places);
  const bool current = lua_tointeger(L, -1) == place;
  lua_pop(L, 1);
  return current;
}

void store(lua_State* L, int map, int key, int value) {
  key = lua_absindex(L, key);
  value = lua_absindex(L, value);
  if (lua_isnil(L, key)) lua::raise(L, "index is nil");
  if (lua_type(L, key) == LUA_TNUMBER && lua_tonumber(L, key) != lua_tonumber(L, key)) {
    lua::raise(L, "index is NaN");
  }
  push_parts(L, map);
  const int places = lua_gettop(L);
  const int keys = places - 1;
  const int values = places - 2;
  lua_pushvalue(L, key);
  const bool absent = lua_rawget(L, values) == LUA_TNIL;
  lua_pop(L, 1);
  if (absent && !lua_isnil(L, value)) {
    const lua_Integer place = static_cast<lua_Integer>(lua_rawlen(L, keys)) + 1;
    lua_pushvalue(L, key);
    lua_rawseti(L, keys, place);
    lua_pushvalue(L, key);
    lua_pushinteger(L, place);
    lua_rawset(L, places);
  }
  lua_pushvalue(L, key);
  lua_pushvalue(L, value);
  lua_rawset(L, values);
  lua_pop(L, 3);
}

}  // namespace framework::ordered_map
