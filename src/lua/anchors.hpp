// Keeps Lua values alive for native structures that refer to them (timers
// waiting in a native list, queued callbacks): each held value sits in a
// numbered slot of one table in the registry, and freed slot numbers are
// reused, so the table stays as large as the most values held at once.
#pragma once

#include <vector>

#include "lua/api.hpp"

namespace lua {

class Anchors {
 public:
  // Holds the value at `index`; returns its slot (never 0).
  int hold(lua_State* L, int index) {
    index = lua_absindex(L, index);
    int slot;
    if (free_.empty()) {
      slot = ++size_;
    } else {
      slot = free_.back();
      free_.pop_back();
    }
    push_table(L);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
    return slot;
  }

  // Pushes the value held in `slot`.
  void push(lua_State* L, int slot) {
    push_table(L);
    lua_rawgeti(L, -1, slot);
    lua_replace(L, -2);  // over the table: cheaper than removing it
  }

  // Holds the value at `index` in place of what `slot` held.
  void replace(lua_State* L, int slot, int index) {
    index = lua_absindex(L, index);
    push_table(L);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
  }

  // For a slot that holds at most one value, 0 while it holds none: holds
  // the value at `index` there (nil empties it). Pushing slot 0 pushes nil.
  void set(lua_State* L, int& slot, int index) {
    if (!lua_isnil(L, index)) {
      if (slot == 0) slot = hold(L, index);
      else replace(L, slot, index);
    } else if (slot != 0) {
      release(L, slot);
      slot = 0;
    }
  }

  void release(lua_State* L, int slot) {
    push_table(L);
    lua_pushnil(L);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
    free_.push_back(slot);
  }

  // Pushes the value held in `slot` and frees the slot.
  void take(lua_State* L, int slot) {
    push_table(L);
    lua_rawgeti(L, -1, slot);
    lua_pushnil(L);
    lua_rawseti(L, -3, slot);
    lua_replace(L, -2);
    free_.push_back(slot);
  }

  // Pushes the table that holds the values by slot, for a caller that
  // reads a slot within a longer run of stack operations.
  void push_table(lua_State* L) {
    if (table_ == LUA_NOREF) {
      lua_newtable(L);
      table_ = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, table_);
  }

 private:

  int table_ = LUA_NOREF;
  int size_ = 0;
  std::vector<int> free_;
};

}  // namespace lua
