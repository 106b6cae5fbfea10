#include "framework/algorithm/algorithm_binding.hpp"

#include <algorithm>

#include "framework/util/util_binding.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

// Lua's own limit on nested native calls, which merging at every level of
// a record that holds itself would otherwise exceed on the native stack.
constexpr int kMaxMergeLevels = 200;

// unique (list, i = 1, j = #list): walks i..j (downwards when i > j),
// empties every position whose value was met before, then closes the gaps
// inside the range, keeping the order.
int unique(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const lua_Integer i = luaL_optinteger(L, 2, 1);
  const lua_Integer j = luaL_optinteger(L, 3, static_cast<lua_Integer>(lua_rawlen(L, 1)));
  lua_settop(L, 1);
  lua_newtable(L);  // 2: the values met
  const lua_Integer step = i <= j ? 1 : -1;
  for (lua_Integer k = i;; k += step) {
    if (lua_rawgeti(L, 1, k) != LUA_TNIL) {
      const bool is_nan = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != lua_tonumber(L, -1);
      if (!is_nan) {
        lua_pushvalue(L, -1);
        if (lua_rawget(L, 2) != LUA_TNIL) {
          lua_pushnil(L);
          lua_rawseti(L, 1, k);
        } else {
          lua_pushvalue(L, -2);
          lua_pushboolean(L, 1);
          lua_rawset(L, 2);
        }
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
    if (k == j) break;
  }
  const lua_Integer low = std::min(i, j), high = std::max(i, j);
  lua_Integer to = low;
  // Stops at `high` itself, which may be the highest integer.
  for (lua_Integer from = low;; ++from) {
    if (lua_rawgeti(L, 1, from) == LUA_TNIL) {
      lua_pop(L, 1);
    } else {
      if (from != to) {
        lua_rawseti(L, 1, to);
        lua_pushnil(L);
        lua_rawseti(L, 1, from);
      } else {
        lua_pop(L, 1);
      }
      if (from == high) break;
      ++to;
    }
    if (from == high) break;
  }
  return 0;
}

void merge_into(lua_State* L, int destination, int source, bool append, lua_Integer depth,
                int level) {
  if (level > kMaxMergeLevels) lua::raise(L, "table.merge: records nest too deep");
  luaL_checkstack(L, 4, "table.merge");
  if (append) {
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, source));
    lua_Integer end = static_cast<lua_Integer>(lua_rawlen(L, destination));
    for (lua_Integer k = 1; k <= count; ++k) {
      lua_rawgeti(L, source, k);
      lua_rawseti(L, destination, ++end);
    }
  }
  lua_pushnil(L);
  while (lua_next(L, source)) {
    const int key = lua_gettop(L) - 1;
    if (append && lua_isinteger(L, key)) {
      lua_pop(L, 1);
      continue;
    }
    if (depth != 1 && lua_istable(L, -1)) {
      lua_pushvalue(L, key);
      if (lua_rawget(L, destination) == LUA_TTABLE) {
        merge_into(L, lua_gettop(L), lua_gettop(L) - 1, append, depth - 1, level + 1);
        lua_pop(L, 2);
        continue;
      }
      lua_pop(L, 1);
    }
    lua_pushvalue(L, key);
    lua_insert(L, -2);
    lua_rawset(L, destination);
  }
}

// merge (destination, source, append list, depth = 1).
int merge(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  const bool append = lua_toboolean(L, 3);
  const lua_Integer depth = luaL_optinteger(L, 4, 1);
  lua_settop(L, 2);
  merge_into(L, 1, 2, append, depth, 1);
  return 0;
}

// (a, b) in the order the comparison asks for.
template <bool Ascending>
int ordered_pair(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  const bool in_order = Ascending ? lua_compare(L, 1, 2, LUA_OPLE) : lua_compare(L, 2, 1, LUA_OPLE);
  if (!in_order) lua_rotate(L, 1, 1);
  return 2;
}

void add_to_library(lua_State* L, const char* library, const luaL_Reg* functions) {
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_getfield(L, -1, library);
  lua::set_functions(L, functions);
  lua_pop(L, 2);
}

const luaL_Reg kTable[] = {
    {"unique", lua::fn<unique>},
    {"merge", lua::fn<merge>},
    {nullptr, nullptr},
};

const luaL_Reg kMath[] = {
    {"min_max", lua::fn<ordered_pair<true>>},
    {"max_min", lua::fn<ordered_pair<false>>},
    {nullptr, nullptr},
};

}  // namespace

int open_algorithm(lua_State* L) {
  add_to_library(L, LUA_TABLIBNAME, kTable);
  add_to_library(L, LUA_MATHLIBNAME, kMath);
  set_base_split(L);
  return 0;
}

}  // namespace framework
