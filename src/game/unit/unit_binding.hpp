// Module "base.unit" (also "Res/script/common/base/unit"): one script
// object per host unit id (`unit_map`, held weakly, and strongly while in
// view), its methods, the host's unit callbacks and the unit's events
// (on the unit, its owner player, then the game facade). Sets `unit` and
// `unit_info` of `base`; gives the unit method table.
#pragma once

#include <optional>
#include <string_view>

#include "lua/api.hpp"

namespace game {

int open_unit(lua_State* L);

// Pushes the unit of host id `id`, made when absent (nil for id 0);
// returns whether this call made it.
bool push_unit(lua_State* L, lua_Integer id);

// Whether the value at `index` is a unit object.
bool is_unit(lua_State* L, int index);

// The number of a slot type name ("英雄" 0, "物品" 1, "通用" 2, "隐藏" 3,
// "攻击" 4), or nothing for any other text.
std::optional<int> slot_type_number(std::string_view name);

}  // namespace game
