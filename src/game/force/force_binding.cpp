/*
 * Sorts the players into lists and builds the callable table `force` from them. Each list becomes
 * a force, a table that carries a group in `_group` and whose methods run the group's code on it.
 * open_force makes the forces for all, computer, user and each team from the settings it reads
 * while opening; calling the table with a list makes another in the same way.
 */
#include "game/force/force_binding.hpp"

#include <map>

#include "framework/base_table.hpp"
#include "game/group/group_binding.hpp"
#include "game/player/player_binding.hpp"
#include "lua/boundary.hpp"

namespace game {

namespace {

const char kClass[] = "force";

// A force method: the group's method on the force's group.
template <lua_CFunction Method>
int forward(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "_group");
  // The raw read ignores metatables, so the group must be stored in the force itself. Putting it
  // at index 1 leaves the other arguments in place, and Method runs as if called on the group.
  if (lua_rawget(L, 1) != LUA_TTABLE) luaL_error(L, "force without its group");
  lua_replace(L, 1);
  return Method(L);
}

const luaL_Reg kMethods[] = {
    {"insert", lua::fn<forward<group::insert>>},
    {"remove", lua::fn<forward<group::remove>>},
    {"has", lua::fn<forward<group::has>>},
    {"len", lua::fn<forward<group::len>>},
    {"random", lua::fn<forward<group::random>>},
    {"ipairs", lua::fn<forward<group::ipairs>>},
    {"clear", lua::fn<forward<group::clear>>},
    {nullptr, nullptr},
};

// Pushes a new force over a group of the list at `list`.
void push_new_force(lua_State* L, int list) {
  // open_force passes -1, which would no longer mean the list once the new table is pushed.
  list = lua_absindex(L, list);
  lua_createtable(L, 0, 1);
  push_new_group(L, list);
  lua_setfield(L, -2, "_group");
  framework::push_record_class(L, kClass, kMethods, "force");
  lua_setmetatable(L, -2);
}

// force(list), called on the table `force`: 1 the table, 2 the list.
int call_force(lua_State* L) {
  lua_settop(L, 2);
  push_new_force(L, 2);
  return 1;
}

// Appends the value on top (popped) to the list at `list`.
void append(lua_State* L, int list) {
  // A relative `list` is counted with the value still on top, hence the -2 in open_force. The raw
  // length is the last index only while the list has no holes.
  lua_rawseti(L, list, static_cast<lua_Integer>(lua_rawlen(L, list)) + 1);
}

}  // namespace

int open_force(lua_State* L) {
  build_players(L);
  const auto settings = player_settings(L);
  lua_newtable(L);  // force
  const int force = lua_gettop(L);
  lua_newtable(L);
  // These indices rest on the order of the lua_newtable calls, so a push added between them would
  // shift the lists.
  const int all = force + 1;
  lua_newtable(L);
  const int computer = force + 2;
  lua_newtable(L);
  const int user = force + 3;
  lua_newtable(L);  // team number -> list of players
  const int teams = force + 4;
  for (const auto& setting : settings) {
    push_player(L, setting.slot);
    const int player = lua_gettop(L);
    lua_pushvalue(L, player);
    append(L, all);
    lua_pushvalue(L, player);
    append(L, setting.computer ? computer : user);
    // The first player of a team creates its list, and either way the list ends up on top. Players
    // of teams 1, 2, 1 give team 1 the first and third player and team 2 the second.
    if (lua_rawgeti(L, teams, setting.team) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_rawseti(L, teams, setting.team);
    }
    lua_pushvalue(L, player);
    append(L, -2);
    // Drops the player and the team's list, so the fixed indices hold for the next round.
    lua_settop(L, teams);
  }
  push_new_force(L, all);
  lua_setfield(L, force, "all");
  push_new_force(L, computer);
  lua_setfield(L, force, "computer");
  push_new_force(L, user);
  lua_setfield(L, force, "user");
  lua_newtable(L);
  lua_pushnil(L);
  while (lua_next(L, teams) != 0) {
    push_new_force(L, -1);
    lua_remove(L, -2);
    // The key is copied because lua_rawset takes one and lua_next needs the other to go on. Before
    // the store the stack holds result, key, key, force, which puts the result at -4.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -4);
  }
  lua_setfield(L, force, "team");
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, lua::fn<call_force>);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, force);
  lua_settop(L, force);
  framework::set_base_member(L, "force");
  return 1;
}

}  // namespace game
