// The facade's unit searches: the host's circle, line and sector queries
// by tag, their ids made into units by `unit` of `base`.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/game/facade.hpp"
#include "framework/base_table.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::game {

namespace {

// The planar x and y of a point (positions 1 and 2; 0 when absent).
struct Planar {
  double x = 0;
  double y = 0;
};

Planar planar(lua_State* L, int index) {
  Planar p;
  if (!lua_istable(L, index)) return p;
  lua_rawgeti(L, index, 1);
  lua_rawgeti(L, index, 2);
  p.x = lua_tonumber(L, -2);
  p.y = lua_tonumber(L, -1);
  lua_pop(L, 2);
  return p;
}

// A text is a list of that one tag; a list is taken whole; anything else
// gives no tags.
std::vector<std::string> search_tags(lua_State* L, int index) {
  std::vector<std::string> tags;
  if (lua_type(L, index) == LUA_TSTRING) {
    tags.emplace_back(lua::to_view(L, index));
  } else if (lua_istable(L, index)) {
    const lua_Integer count = luaL_len(L, index);
    for (lua_Integer i = 1; i <= count; ++i) {
      lua_geti(L, index, i);
      tags.push_back(lua::to_text(L, -1));
      lua_pop(L, 1);
    }
  }
  return tags;
}

// Stack while the ids become units: 1 the ids, 2 the result list, 3 the
// unit just made for the id at position `done`. A loop, not a chain of
// finishing calls, so many ids cost no native stack; after a resume Lua
// enters here again as the continuation.
int units_step(lua_State* L, int, lua_KContext done) {
  const auto count = static_cast<lua_KContext>(lua_rawlen(L, 1));
  for (;;) {
    if (done > 0) {
      lua_settop(L, 3);
      if (!lua_isnil(L, 3)) lua_rawseti(L, 2, static_cast<lua_Integer>(lua_rawlen(L, 2)) + 1);
    }
    lua_settop(L, 2);
    if (done >= count) return 1;
    ++done;
    push_base_member(L, "unit");
    lua_rawgeti(L, 1, static_cast<lua_Integer>(done));
    lua_callk(L, 1, 1, done, &lua::continuation<units_step>);
  }
}

// Replaces the stack by the ids of every tag's search, in tag order, and
// makes them into units.
template <class Search>
int search_units(lua_State* L, const std::vector<std::string>& tags, Search search) {
  std::vector<std::int64_t> ids;
  for (const auto& tag : tags) {
    const auto found = search(tag);
    ids.insert(ids.end(), found.begin(), found.end());
  }
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(ids.size()), 0);
  for (size_t i = 0; i < ids.size(); ++i) {
    lua_pushinteger(L, ids[i]);
    lua_rawseti(L, 1, static_cast<lua_Integer>(i + 1));
  }
  lua_createtable(L, static_cast<int>(ids.size()), 0);
  return units_step(L, LUA_OK, 0);
}

// circle_selector(position, radius, tags)
int game_circle_selector(lua_State* L) {
  const Planar at = planar(L, 2);
  const double radius = luaL_checknumber(L, 3);
  auto& session = services(L).session;
  return search_units(L, search_tags(L, 4), [&](const std::string& tag) {
    return session.circle_units(at.x, at.y, radius, tag);
  });
}

// line_selector(position, length, width, facing, tags)
int game_line_selector(lua_State* L) {
  const Planar at = planar(L, 2);
  const double length = luaL_checknumber(L, 3);
  const double width = luaL_checknumber(L, 4);
  const Planar facing = planar(L, 5);
  auto& session = services(L).session;
  return search_units(L, search_tags(L, 6), [&](const std::string& tag) {
    return session.line_units(at.x, at.y, length, width, facing.x, facing.y, tag);
  });
}

// sector_selector(position, radius, degree, facing, tags)
int game_sector_selector(lua_State* L) {
  const Planar at = planar(L, 2);
  const double radius = luaL_checknumber(L, 3);
  const double degree = luaL_checknumber(L, 4);
  const Planar facing = planar(L, 5);
  auto& session = services(L).session;
  return search_units(L, search_tags(L, 6), [&](const std::string& tag) {
    return session.sector_units(at.x, at.y, radius, degree, facing.x, facing.y, tag);
  });
}

}  // namespace

const luaL_Reg kSearchMethods[] = {
    {"circle_selector", lua::fn<game_circle_selector>},
    {"line_selector", lua::fn<game_line_selector>},
    {"sector_selector", lua::fn<game_sector_selector>},
    {nullptr, nullptr},
};

}  // namespace framework::game
