// Module "base.force" (also "Res/script/common/base/force"): forces, groups
// of players, made by calling `force` of `base`, and the standing forces
// `all`, `computer`, `user` and `team` (team number to force), made from
// the player settings when the module loads (which builds every player).
#pragma once

#include "lua/api.hpp"

namespace game {

int open_force(lua_State* L);

}  // namespace game
