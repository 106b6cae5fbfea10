#include "gui/table_util/table_util_binding.hpp"

#include "lua/boundary.hpp"

namespace framework {

namespace table_util {

bool push_path(lua_State* L, int path) {
  path = lua_absindex(L, path);
  if (lua_type(L, path) == LUA_TSTRING) {
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, path);
    lua_rawseti(L, -2, 1);
    return true;
  }
  if (!lua_istable(L, path)) return false;
  lua_pushvalue(L, path);
  return true;
}

void push_prop(lua_State* L, int record, int path) {
  record = lua_absindex(L, record);
  if (!push_path(L, path)) {
    lua_pushnil(L);
    return;
  }
  const int keys = lua_gettop(L);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, keys));
  lua_pushvalue(L, record);
  for (lua_Integer i = 1; i <= n; ++i) {
    const int type = lua_type(L, -1);
    if (type != LUA_TTABLE && type != LUA_TUSERDATA) {
      lua_pop(L, 1);
      lua_pushnil(L);
      break;
    }
    lua_rawgeti(L, keys, i);
    lua_gettable(L, -2);
    lua_remove(L, -2);
  }
  lua_remove(L, keys);
}

}  // namespace table_util

namespace {

int get_prop(lua_State* L) {
  lua_settop(L, 2);
  table_util::push_prop(L, 1, 2);
  return 1;
}

// Whether the queue entry at position `at` (or an entry it descends from)
// holds the value at `value`: a record that holds itself is visited once
// more but not entered again, so such a walk ends.
bool in_ancestry(lua_State* L, int queue, lua_Integer at, int value) {
  value = lua_absindex(L, value);
  while (at > 0) {
    lua_rawgeti(L, queue, at);
    lua_rawgeti(L, -1, 3);
    const bool same = lua_rawequal(L, -1, value);
    lua_rawgeti(L, -2, 1);
    at = lua_tointeger(L, -1);
    lua_pop(L, 3);
    if (same) return true;
  }
  return false;
}

// The visitor of entry `at` gave its answer (on top of the entry, slot 4):
// when it asked to enter a record, its string-keyed entries join the queue.
void visit_done(lua_State* L, lua_KContext at) {
  const bool enter = lua_toboolean(L, -1);
  lua_pop(L, 1);
  lua_rawgeti(L, 4, 3);
  const int value = lua_gettop(L);
  lua_rawgeti(L, 4, 1);
  const lua_Integer parent = lua_tointeger(L, -1);
  lua_pop(L, 1);
  if (enter && lua_istable(L, value) && !in_ancestry(L, 3, parent, value)) {
    lua_pushnil(L);
    while (lua_next(L, value)) {
      if (lua_type(L, -2) == LUA_TSTRING) {
        lua_createtable(L, 3, 0);
        lua_pushinteger(L, static_cast<lua_Integer>(at));
        lua_rawseti(L, -2, 1);
        lua_pushvalue(L, -3);
        lua_rawseti(L, -2, 2);
        lua_pushvalue(L, -2);
        lua_rawseti(L, -2, 3);
        lua_rawseti(L, 3, static_cast<lua_Integer>(lua_rawlen(L, 3)) + 1);
      }
      lua_pop(L, 1);
    }
  }
}

int visit_k(lua_State* L, int status, lua_KContext at);

// Stack: 1 record, 2 visitor, 3 queue. Visits the queue from position `at`
// on in one loop, so a long walk holds one C frame; after a visitor
// yielded, the continuation finishes that entry and comes back here.
int visit_from(lua_State* L, lua_KContext at) {
  for (;; ++at) {
    lua_settop(L, 3);
    if (at > static_cast<lua_KContext>(lua_rawlen(L, 3))) return 0;
    lua_rawgeti(L, 3, at);             // 4 entry
    lua_pushvalue(L, 2);
    lua_rawgeti(L, 4, 2);              // key
    lua_rawgeti(L, 4, 3);              // value
    lua_rawgeti(L, 4, 1);
    const lua_Integer parent = lua_tointeger(L, -1);
    lua_pop(L, 1);
    if (parent > 0) lua_rawgeti(L, 3, parent);
    else lua_pushnil(L);
    lua_pushvalue(L, 3);
    lua_callk(L, 4, 1, at, &lua::continuation<visit_k>);
    visit_done(L, at);
  }
}

int visit_k(lua_State* L, int, lua_KContext at) {
  visit_done(L, at);
  return visit_from(L, at + 1);
}

int iterate_table_recursively_bf(lua_State* L) {
  lua_settop(L, 2);
  lua_createtable(L, 8, 0);
  lua_createtable(L, 3, 0);
  lua_pushinteger(L, 0);
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, 1);
  lua_rawseti(L, -2, 3);
  lua_rawseti(L, 3, 1);
  return visit_from(L, 1);
}

}  // namespace

int open_table_util(lua_State* L) {
  static constexpr luaL_Reg kFunctions[] = {
      {"iterate_table_recursively_bf", lua::fn<iterate_table_recursively_bf>},
      {"get_prop", lua::fn<get_prop>},
      {nullptr, nullptr}};
  lua_createtable(L, 0, 2);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace framework
