/*
 * Stores Lua values per script state under C++ addresses: the state's own data holds key and slot
 * pairs, and the anchors hold the values. keep() writes and push_kept() reads; push_kept_table()
 * and push_kept_metatable() combine the two to create a missing value on first use.
 */
#include "framework/support/kept.hpp"

#include <utility>
#include <vector>

#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

struct Kept {
  lua::Anchors anchors;
  std::vector<std::pair<const void*, int>> slots;  // a handful: searched in order
};

Kept& kept(lua_State* L) { return host::ScriptState::of(L).data<Kept>(); }

}  // namespace

bool push_kept(lua_State* L, const void* key) {
  Kept& k = kept(L);
  for (const auto& [held, slot] : k.slots) {
    if (held == key) {
      k.anchors.push(L, slot);
      return true;
    }
  }
  return false;
}

void keep(lua_State* L, const void* key) {
  Kept& k = kept(L);
  for (auto& [held, slot] : k.slots) {
    if (held == key) {
      // A key already held keeps its slot and just the value changes, so the list has one entry
      // for each key.
      k.anchors.replace(L, slot, -1);
      return;
    }
  }
  k.slots.emplace_back(key, k.anchors.hold(L, -1));
}

void push_kept_table(lua_State* L, const void* key, const char* mode) {
  if (push_kept(L, key)) return;
  lua_newtable(L);
  if (mode) {
    lua_createtable(L, 0, 1);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
  }
  keep(L, key);
}

bool push_kept_metatable(lua_State* L, const char* name) {
  // The key is the pointer, not the text, so callers must pass the same `name` object each time.
  if (push_kept(L, name)) return false;
  lua_createtable(L, 0, 2);
  lua_pushstring(L, name);
  lua_setfield(L, -2, "__name");
  keep(L, name);
  return true;
}

bool has_kept_metatable(lua_State* L, int index, const void* key) {
  if (!lua_getmetatable(L, index)) return false;
  // With nothing kept under the key, just the value's metatable is on the stack, hence one pop
  // here and two below.
  if (!push_kept(L, key)) {
    lua_pop(L, 1);
    return false;
  }
  const bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same;
}

void set_kept_metatable(lua_State* L, const void* key) {
  if (!push_kept(L, key)) lua::raise(L, "internal: no metatable kept for this kind of record");
  lua_setmetatable(L, -2);
}

}  // namespace framework
