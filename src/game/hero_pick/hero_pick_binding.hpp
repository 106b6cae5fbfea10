// Module "base.select_hero" (also "Res/script/common/base/select_hero"):
// the hero pick before a match, `select_hero` of `base`: the heroes on
// offer, the pick timer and the random choice from the host's pick start,
// the clicks and picks as player events, and the local user's clicks and
// picks passed to the host.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_hero_pick(lua_State* L);

}  // namespace game
