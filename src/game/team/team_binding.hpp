// Module "base.team" (also "Res/script/common/base/team"): one team record
// per distinct team number of the map's player settings, made all together
// on the first lookup. Sets `team` of `base`.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_team(lua_State* L);

// Pushes the team of the number at `number`, or nil; the first call makes
// every team.
void push_team(lua_State* L, int number);

}  // namespace game
