// Module "base.buff" (also "Res/script/common/base/buff"): the statuses on
// units, one object per unit, buff name and host index (made by the
// global `zu_buff`), kept in the unit's `buff` map until detached, with
// their times on the framework clock, stack counts and events.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_buff(lua_State* L);

}  // namespace game
