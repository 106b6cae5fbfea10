#include "framework/util/util_binding.hpp"

#include <algorithm>
#include <string>

#include "framework/base_table.hpp"
#include "framework/path/path.hpp"
#include "framework/util/split.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

int split(lua_State* L) {
  const std::string_view text = lua::check_view(L, 1);
  const std::string_view separator = luaL_optstring(L, 2, " ");
  if (separator.size() != 1) return luaL_argerror(L, 2, "one separator character");
  const auto runs = util::split(text, separator.front());
  lua_createtable(L, static_cast<int>(runs.size()), 0);
  for (size_t i = 0; i < runs.size(); ++i) {
    lua::push(L, runs[i]);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}

// filter and map share one loop: slot 1 the list, 2 the function, 3 the
// new list; ctx is the position whose call has just returned (0 before
// the first). The loop calls with lua_callk so the function may yield.
enum class Keep { when_true, results };

template <Keep K>
int list_step(lua_State* L, int, lua_KContext done) {
  for (lua_Integer i = done;; ++i) {
    if (i > 0) {
      if constexpr (K == Keep::when_true) {
        const bool keep = lua_toboolean(L, -1);
        lua_pop(L, 1);
        if (keep) {
          lua_rawgeti(L, 1, i);
          lua_rawseti(L, 3, static_cast<lua_Integer>(lua_rawlen(L, 3)) + 1);
        }
      } else if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
      } else {
        lua_rawseti(L, 3, static_cast<lua_Integer>(lua_rawlen(L, 3)) + 1);
      }
    }
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    if (lua_geti(L, 1, i + 1) == LUA_TNIL) {
      lua_settop(L, 3);
      return 1;
    }
    lua_callk(L, 1, 1, i + 1, &lua::continuation<list_step<K>>);
  }
}

template <Keep K>
int over_list(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_newtable(L);
  return list_step<K>(L, LUA_OK, 0);
}

// walk keeps its own stack of frames: slot 3 the nodes, slot 4 the next
// child position of each; ctx is unused. A node's function runs before its
// children are read.
int walk_step(lua_State* L, int, lua_KContext) {
  for (;;) {
    lua_settop(L, 4);
    const lua_Integer depth = static_cast<lua_Integer>(lua_rawlen(L, 3));
    if (depth == 0) return 0;
    lua_rawgeti(L, 3, depth);
    lua_rawgeti(L, 4, depth);
    const lua_Integer next = lua_tointeger(L, -1);
    lua_pop(L, 1);
    if (!lua_istable(L, -1) || lua_geti(L, -1, next) == LUA_TNIL) {
      lua_pushnil(L);
      lua_rawseti(L, 3, depth);
      lua_pushnil(L);
      lua_rawseti(L, 4, depth);
      continue;
    }
    lua_pushinteger(L, next + 1);
    lua_rawseti(L, 4, depth);
    // Enter the child: its frame, then its function.
    lua_pushvalue(L, -1);
    lua_rawseti(L, 3, depth + 1);
    lua_pushinteger(L, 1);
    lua_rawseti(L, 4, depth + 1);
    lua_pushvalue(L, 2);
    lua_insert(L, -2);
    lua_callk(L, 1, 0, 0, &lua::continuation<walk_step>);
  }
}

int walk(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_newtable(L);
  lua_newtable(L);
  lua_pushvalue(L, 1);
  lua_rawseti(L, 3, 1);
  lua_pushinteger(L, 1);
  lua_rawseti(L, 4, 1);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 1);
  lua_callk(L, 1, 0, 0, &lua::continuation<walk_step>);
  return walk_step(L, LUA_OK, 0);
}

int path_last_part(lua_State* L) {
  lua::push(L, path::last_part(lua::check_view(L, 1)));
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"split", lua::fn<split>},
    {"filter", lua::fn<over_list<Keep::when_true>>},
    {"map", lua::fn<over_list<Keep::results>>},
    {"walk", lua::fn<walk>},
    {"path_last_part", lua::fn<path_last_part>},
    {nullptr, nullptr},
};

// The runs of `text` free of the characters of the class `separators`, by
// the state's own pattern matching.
int split_of_base(lua_State* L) {
  lua::check_view(L, 1);
  const std::string_view separators = lua::check_view(L, 2);
  if (separators.empty()) return luaL_argerror(L, 2, "no separator characters");
  lua_settop(L, 2);
  lua_newtable(L);
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_getfield(L, -1, LUA_STRLIBNAME);
  lua_getfield(L, -1, "gmatch");
  lua_pushvalue(L, 1);
  lua::push(L, "[^" + std::string(separators) + "]+");
  lua_call(L, 2, 1);
  const int next = lua_gettop(L);
  for (lua_Integer i = 1;; ++i) {
    lua_pushvalue(L, next);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) break;
    lua_rawseti(L, 3, i);
  }
  lua_settop(L, 3);
  return 1;
}

}  // namespace

int open_util(lua_State* L) {
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  return 1;
}

void set_base_split(lua_State* L) {
  push_base(L);
  lua_pushcfunction(L, lua::fn<split_of_base>);
  lua_setfield(L, -2, "split");
  lua_pop(L, 1);
}

}  // namespace framework
