/*
 * Stores values under two keys, each with the type it was saved as. A store's field `t` maps the
 * first key to a second-level map, which maps the second key to a pair {type, value}; both levels
 * hold their keys weakly, so an entry goes when either key object is collected. Saving creates the
 * second level on demand, loading checks the type before it gives the value out, and the flush
 * functions drop the whole map, one first key or one entry.
 */
#include "game/hashtable/hashtable_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "framework/support/kept.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

constexpr const char* kStoreClass = "base.hashtable";
constexpr const char* kWeakKeys = "base.hashtable.weak";

// Pushes a new map whose keys are held weakly.
void push_weak_map(lua_State* L) {
  lua_newtable(L);
  // The metatable is shared between weak maps, so `__mode` is set only when push_kept_metatable
  // returns true.
  if (framework::push_kept_metatable(L, kWeakKeys)) {
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
  }
  lua_setmetatable(L, -2);
}

// Pushes the store's first-level map.
void push_first_level(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "t");
  if (lua_rawget(L, 1) != LUA_TTABLE) lua::raise(L, "hashtable: the store has no map `t`");
}

// Neither key may be nil, since a Lua table cannot store under nil.
void check_keys(lua_State* L) {
  if (lua_isnoneornil(L, 2)) lua::raise(L, "目录不存在");
  if (lua_isnoneornil(L, 3)) lua::raise(L, "标签不存在");
}

// save(k1, k2, tp, value)
int save(lua_State* L) {
  lua_settop(L, 5);
  check_keys(L);
  push_first_level(L);
  lua_pushvalue(L, 2);
  // The first save under a first key makes its second-level map and leaves it on top, just as the
  // lookup would.
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pop(L, 1);
    push_weak_map(L);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_pushvalue(L, 3);
  // A new pair replaces any earlier entry, whatever its type. A nil value is stored too: loading
  // it gives nil, not the default.
  lua_createtable(L, 2, 0);
  lua_pushvalue(L, 4);
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, 5);
  lua_rawseti(L, -2, 2);
  lua_rawset(L, -3);
  return 0;
}

// load(k1, k2, tp, def)
int load(lua_State* L) {
  lua_settop(L, 5);
  check_keys(L);
  push_first_level(L);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pushvalue(L, 5);
    return 1;
  }
  lua_pushvalue(L, 3);
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pushvalue(L, 5);
    return 1;
  }
  const int entry = lua_gettop(L);
  lua_rawgeti(L, entry, 1);
  // Types are compared raw, without conversion, and a mismatch raises even when a default was
  // passed.
  if (!lua_rawequal(L, -1, 4)) {
    const std::string stored = lua::to_text(L, -1);
    const std::string asked = lua::to_text(L, 4);
    lua::raise(L, "存储类型为[" + stored + "]，不能将其读取为[" + asked + "]");
  }
  lua_rawgeti(L, entry, 2);
  return 1;
}

int flush(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "t");
  // The old map is replaced, not emptied, so this works even if `t` is no longer a table.
  push_weak_map(L);
  lua_rawset(L, 1);
  return 0;
}

int flush_parent(lua_State* L) {
  lua_settop(L, 2);
  push_first_level(L);
  // A nil key is ignored here, where save and load raise.
  if (lua_isnil(L, 2)) return 0;
  lua_pushvalue(L, 2);
  lua_pushnil(L);
  lua_rawset(L, -3);
  return 0;
}

int flush_child(lua_State* L) {
  lua_settop(L, 3);
  push_first_level(L);
  if (lua_isnil(L, 2)) return 0;
  lua_pushvalue(L, 2);
  // Only the one entry goes; its second-level map stays, even when empty.
  if (lua_rawget(L, -2) != LUA_TTABLE || lua_isnil(L, 3)) return 0;
  lua_pushvalue(L, 3);
  lua_pushnil(L);
  lua_rawset(L, -3);
  return 0;
}

const luaL_Reg kMethods[] = {
    {"save", lua::fn<save>},
    {"load", lua::fn<load>},
    {"flush", lua::fn<flush>},
    {"flush_parent", lua::fn<flush_parent>},
    {"flush_child", lua::fn<flush_child>},
    {nullptr, nullptr},
};

// hashtable() -> a new empty store.
int make_store(lua_State* L) {
  lua_createtable(L, 0, 1);
  push_weak_map(L);
  lua_setfield(L, -2, "t");
  framework::push_record_class(L, kStoreClass, kMethods);
  lua_setmetatable(L, -2);
  return 1;
}

}  // namespace

int open_hashtable(lua_State* L) {
  lua_pushcfunction(L, lua::fn<make_store>);
  framework::set_base_member(L, "hashtable");
  lua_pop(L, 1);
  // Called directly, this leaves one ready store on the stack, which scripts share as `Hashtable`;
  // calls of `hashtable` make separate ones.
  make_store(L);
  framework::set_base_member(L, "Hashtable");
  return 1;
}

}  // namespace game
