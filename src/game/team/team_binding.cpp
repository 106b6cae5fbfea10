/*
 * Builds one Lua table per distinct team number in the player settings and hands these tables out
 * by number. They are made on the first lookup and kept, so later lookups share them. A team
 * stores just its id; its players are found during iteration by comparing their `_team` field with
 * that id.
 */
#include "game/team/team_binding.hpp"

#include <set>
#include <string>

#include "framework/base_table.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "game/player/player_binding.hpp"
#include "lua/boundary.hpp"

namespace game {

namespace {

const char kClass[] = "team";
const char kTeamsKey = 0;  // team number -> team

int team_get_id(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "id");
  return 1;
}

// The iterator over a team's players. Upvalues: 1 the team number, 2 the
// next slot.
int team_player_step(lua_State* L) {
  for (lua_Integer slot = lua_tointeger(L, lua_upvalueindex(2));; ++slot) {
    push_player(L, slot);
    // The nil ends a generic for loop, so players above a gap in the slots are not visited.
    if (lua_isnil(L, -1)) return 1;
    lua_pushliteral(L, "_team");
    lua_rawget(L, -2);
    const bool member = lua_rawequal(L, -1, lua_upvalueindex(1));
    lua_pop(L, 1);
    if (member) {
      // The next call resumes after this player: a match in slot 2 stores 3.
      lua_pushinteger(L, slot + 1);
      lua_replace(L, lua_upvalueindex(2));
      return 1;
    }
    lua_pop(L, 1);
  }
}

// team:each_player(): the players from slot 0 up to the first missing
// slot whose team number is this team's.
int team_each_player(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "id");
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, lua::fn<team_player_step>, 2);
  return 1;
}

const luaL_Reg kMethods[] = {
    {"get_id", lua::fn<team_get_id>},
    {"each_player", lua::fn<team_each_player>},
    {nullptr, nullptr},
};

void push_teams(lua_State* L) {
  // The settings are read only while nothing is kept, so later changes to them add no team.
  if (framework::push_kept(L, &kTeamsKey)) return;
  std::set<lua_Integer> numbers;
  // The set drops duplicates: settings with teams 2, 1, 2 make team 1, then team 2.
  for (const auto& setting : player_settings(L)) numbers.insert(setting.team);
  lua_newtable(L);
  const int teams = lua_gettop(L);
  for (const lua_Integer number : numbers) {
    framework::log_line(L, host::Level::debug, "初始化队伍\t" + std::to_string(number));
    lua_createtable(L, 0, 1);
    lua_pushinteger(L, number);
    lua_setfield(L, -2, "id");
    framework::push_record_class(L, kClass, kMethods, "team");
    lua_setmetatable(L, -2);
    lua_rawseti(L, teams, number);
  }
  framework::keep(L, &kTeamsKey);
}

int base_team(lua_State* L) {
  // A missing argument becomes nil, for which push_team gives nil.
  lua_settop(L, 1);
  push_team(L, 1);
  return 1;
}

}  // namespace

void push_team(lua_State* L, int number) {
  // A relative index such as -1 must be fixed before push_teams adds to the stack.
  number = lua_absindex(L, number);
  push_teams(L);
  // The type is checked without conversion, so the string "1" gives nil, as does a number that has
  // no team.
  if (lua_type(L, number) != LUA_TNUMBER) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_pushvalue(L, number);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

int open_team(lua_State* L) {
  lua_pushcfunction(L, lua::fn<base_team>);
  framework::set_base_member(L, "team");
  lua_pop(L, 1);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace game
