/*
 * Holds one cache record behind a kept holder table and looks up entries in it by link. open_eff
 * starts with an empty record; init_cache replaces it with a script's record, and the has_inited
 * flag on the record itself then turns later ones away. The lookups go through the holder on each
 * call, so they see the replacement at once, whether they come from Lua or through push_cached.
 */
#include "game/eff/eff_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "framework/support/kept.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

// The holder {cache = the cache record}, kept for the life of the state.
const char kHolderKey = 0;

// Pushes the cache record (nil before the module has loaded).
void push_cache(lua_State* L) {
  if (!framework::push_kept(L, &kHolderKey)) {
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, -1, "cache");
  lua_remove(L, -2);
}

// Pushes cache[part][key at `key`], nil where any step is missing.
void push_entry(lua_State* L, const char* part, int key) {
  // find_sibling passes -1, which would mean another value after the next push.
  key = lua_absindex(L, key);
  const int top = lua_gettop(L);
  push_cache(L);
  // The table test must come first, because lua_getfield raises an error on nil. The branches
  // leave different numbers of values on the stack; the replace and settop below reduce them to
  // the one result at top + 1.
  if (lua_istable(L, -1) && lua_getfield(L, -1, part) == LUA_TTABLE) {
    lua_pushvalue(L, key);
    lua_gettable(L, -2);
  } else {
    lua_pushnil(L);
  }
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
}

// The empty cache of a map that has handed nothing over.
void push_empty_cache(lua_State* L) {
  // With both parts present but empty, lookups before init_cache give nil, and the false flag lets
  // the first record in.
  lua_createtable(L, 0, 3);
  lua_newtable(L);
  lua_setfield(L, -2, "dict");
  lua_newtable(L);
  lua_setfield(L, -2, "user_data");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "has_inited");
}

bool has_inited(lua_State* L) {
  push_cache(L);
  bool inited = false;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "has_inited");
    inited = lua_toboolean(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return inited;
}

// init_cache(record): the first record handed over becomes the cache.
int init_cache(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // A later record is ignored without an error, and the caller's table is left untouched.
  if (has_inited(L)) return 0;
  lua_pushboolean(L, 1);
  // The flag is written into the caller's own table, which is stored by reference: changes a
  // script makes to it afterwards show up in the lookups.
  lua_setfield(L, 1, "has_inited");
  // The holder exists by now, since scripts get this function only from the table open_eff builds.
  framework::push_kept(L, &kHolderKey);
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "cache");
  return 0;
}

int has_cache_init(lua_State* L) {
  push_cache(L);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "has_inited");
  } else {
    lua_pushboolean(L, 0);
  }
  return 1;
}

int cache(lua_State* L) {
  // Turns a missing argument into nil, so that index 1 is valid for push_entry.
  lua_settop(L, 1);
  push_entry(L, "dict", 1);
  return 1;
}

// Hands out the record itself and not a copy, so writes to it change the cache.
int original_data(lua_State* L) {
  push_cache(L);
  return 1;
}

int user_data(lua_State* L) {
  lua_settop(L, 1);
  push_entry(L, "user_data", 1);
  return 1;
}

// Gives no values at all, rather than an error, for an argument that is no text or no link.
int get_namespace(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) return 0;
  const auto parts = split_link(lua::to_view(L, 1));
  if (!parts) return 0;
  lua::push(L, parts->first);
  lua::push(L, parts->second);
  return 2;
}

// find_sibling(link, name): the data of namespace "." name.
int find_sibling(lua_State* L) {
  // For the link "$$a.b" and the name "c" this looks up "$$a.c"; the name may also be a number.
  if (lua_type(L, 1) != LUA_TSTRING) return 0;
  const auto parts = split_link(lua::to_view(L, 1));
  if (!parts) return 0;
  if (lua_type(L, 2) != LUA_TSTRING && lua_type(L, 2) != LUA_TNUMBER) return 0;
  std::string sibling(parts->first);
  sibling += '.';
  sibling += lua::to_view(L, 2);
  lua::push(L, sibling);
  push_entry(L, "dict", -1);
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"init_cache", lua::fn<init_cache>},
    {"has_cache_init", lua::fn<has_cache_init>},
    {"cache", lua::fn<cache>},
    {"original_data", lua::fn<original_data>},
    {"user_data", lua::fn<user_data>},
    {"get_namespace", lua::fn<get_namespace>},
    {"find_sibling", lua::fn<find_sibling>},
    {nullptr, nullptr},
};

}  // namespace

// Splits at the last dot, so "$$a.b.c" gives "$$a.b" and "c". "$$.c" fails for want of a character
// after the "$$", and "$$a." for its empty name. Both views point into `link` and are valid only
// as long as its text is.
std::optional<std::pair<std::string_view, std::string_view>> split_link(std::string_view link) {
  const size_t dot = link.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view space = link.substr(0, dot);
  const std::string_view name = link.substr(dot + 1);
  if (space.size() < 3 || space.substr(0, 2) != "$$" || name.empty()) return std::nullopt;
  return std::make_pair(space, name);
}

void push_cached(lua_State* L, int link) { push_entry(L, "dict", link); }

int open_eff(lua_State* L) {
  // Opening the module again keeps the record already handed over; only the function table is new.
  if (!framework::push_kept(L, &kHolderKey)) {
    lua_newtable(L);
    push_empty_cache(L);
    lua_setfield(L, -2, "cache");
    framework::keep(L, &kHolderKey);
  }
  lua_pop(L, 1);
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  framework::set_base_member(L, "eff");
  return 1;
}

}  // namespace game
