// Ordered maps: the records the JSON reader makes for objects when asked to
// keep key order. Each is an empty table whose own metatable holds
//   __index    the values, by key
//   __keys     the keys in the order they were first stored
//   __places   each key's place in __keys
// and the shared functions __newindex, __pairs and __debugger_extand.
// Storing absent hides a key; storing it again later appends it anew (its
// earlier place in __keys is then stale and skipped).
#pragma once

#include "lua/api.hpp"

namespace framework::ordered_map {

// Pushes a new, empty ordered map.
void push_new(lua_State* L);

// map[key] = value, at the given stack indices.
void store(lua_State* L, int map, int key, int value);

// Calls visit() once per visible entry, in order, with the key and the
// value pushed on top (visit must leave the stack as it found it).
template <class Visit>
void for_each(lua_State* L, int map, Visit visit);

// Pushes the three tables of the map's metatable: values, keys, places.
void push_parts(lua_State* L, int map);

// True when the entry at `place` of the keys (pushed on top, with its value
// above it) is visible; pops nothing.
bool entry_is_live(lua_State* L, int places, lua_Integer place);

template <class Visit>
void for_each(lua_State* L, int map, Visit visit) {
  push_parts(L, map);
  const int places = lua_gettop(L);
  const int keys = places - 1;
  const int values = places - 2;
  const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, keys));
  for (lua_Integer place = 1; place <= count; ++place) {
    lua_rawgeti(L, keys, place);
    lua_pushvalue(L, -1);
    lua_rawget(L, values);
    if (entry_is_live(L, places, place)) visit();
    lua_pop(L, 2);
  }
  lua_pop(L, 3);
}

}  // namespace framework::ordered_map
