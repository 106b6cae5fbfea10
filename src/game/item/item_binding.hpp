// Module "base.item" (also "Res/script/common/base/item"): `item` of
// `base`, whose `drop` (skill, point) asks the map server to drop the item
// skill at the point.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_item(lua_State* L);

}  // namespace game
