#include "gui/ui/deep_copy.hpp"

#include <algorithm>
#include <string>

#include "framework/text/text_forms.hpp"
#include "lua/boundary.hpp"

namespace framework::ui {

namespace {

// The number of entries of the record at `index`; `nests` tells whether a
// record stands among them (as a key or a value).
int count_entries(lua_State* L, int index, bool& nests) {
  int n = 0;
  nests = false;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    nests = nests || lua_istable(L, -1) || lua_istable(L, -2);
    ++n;
    lua_pop(L, 1);
  }
  return n;
}

// A new record sized for the `n` entries of the record at `index`.
void push_sized_like(lua_State* L, int index, int n) {
  const int list = static_cast<int>(std::min<lua_Unsigned>(lua_rawlen(L, index), static_cast<lua_Unsigned>(n)));
  lua_createtable(L, list, n - list);
}

// Copies the value at `index`, a record `depth` levels down; `seen` maps
// records to their copies.
void push_deep_copy(lua_State* L, int index, int seen, int depth) {
  index = lua_absindex(L, index);
  if (!lua_istable(L, index)) {
    lua_pushvalue(L, index);
    return;
  }
  if (depth > text::kMaxNesting) {
    lua::raise(L, "deep_copy: records nested deeper than " + std::to_string(text::kMaxNesting) + " levels");
  }
  luaL_checkstack(L, 4, "deep_copy: records nested too deeply");
  lua_pushvalue(L, index);
  if (lua_rawget(L, seen) != LUA_TNIL) return;
  lua_pop(L, 1);
  bool nested = false;
  push_sized_like(L, index, count_entries(L, index, nested));
  const int copy = lua_gettop(L);
  lua_pushvalue(L, index);
  lua_pushvalue(L, copy);
  lua_rawset(L, seen);
  lua_pushnil(L);
  while (lua_next(L, index)) {
    push_deep_copy(L, -2, seen, depth + 1);
    push_deep_copy(L, -2, seen, depth + 1);
    lua_rawset(L, copy);
    lua_pop(L, 1);
  }
}

// Copies the record at `index` in one pass when it holds no record (the
// usual layout or font: a few plain values); leaves nothing and returns
// false at the first record found inside.
bool push_flat_copy(lua_State* L, int index) {
  constexpr lua_Unsigned kMostList = 64;  // a longer list grows as it is copied
  constexpr int kFewFields = 4;
  const auto list = static_cast<int>(std::min(lua_rawlen(L, index), kMostList));
  lua_createtable(L, list, list > 0 ? 0 : kFewFields);
  const int copy = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, index)) {
    if (lua_istable(L, -1) || lua_istable(L, -2)) {
      lua_settop(L, copy - 1);
      return false;
    }
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, copy);
  }
  return true;
}

}  // namespace

void deep_copy(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (!lua_istable(L, index)) {
    lua_pushvalue(L, index);
    return;
  }
  if (push_flat_copy(L, index)) return;
  lua_newtable(L);
  push_deep_copy(L, index, lua_gettop(L), 1);
  lua_remove(L, -2);
}

}  // namespace framework::ui

namespace framework::ui {

namespace {

// Whether every entry of `a` has an equal entry in `b`.
bool entries_in(lua_State* L, int a, int b, int depth);

bool equal_at(lua_State* L, int a, int b, int depth) {
  if (lua_istable(L, a) && lua_istable(L, b)) {
    if (lua_rawequal(L, a, b)) return true;
    if (depth > text::kMaxNesting) throw lua::Error("records nested too deeply to compare");
    luaL_checkstack(L, 6, "records nested too deeply to compare");
    return entries_in(L, a, b, depth + 1) && entries_in(L, b, a, depth + 1);
  }
  return lua_rawequal(L, a, b);
}

bool entries_in(lua_State* L, int a, int b, int depth) {
  lua_pushnil(L);
  while (lua_next(L, a)) {
    lua_pushvalue(L, -2);
    lua_rawget(L, b);
    const int top = lua_gettop(L);
    if (!equal_at(L, top - 1, top, depth)) {
      lua_pop(L, 3);
      return false;
    }
    lua_pop(L, 2);
  }
  return true;
}

}  // namespace

bool deep_equal(lua_State* L, int a, int b) {
  return equal_at(L, lua_absindex(L, a), lua_absindex(L, b), 1);
}

}  // namespace framework::ui
