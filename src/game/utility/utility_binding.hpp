// Module "base.utility" (also "Res/script/common/base/utility"): utility
// functions of `base` (`utf8_sub`, `to_type`, `get_unit_name`,
// `image_path`, `load_string`, `get_x`, `get_y`, `remove`, `default`, `gc`,
// `table_unpack`) and the host's file-reading `io.load` disabled.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_utility(lua_State* L);

// Pushes the unit data name whose type id is the value at `type_id`, as
// `get_unit_name` gives it (nil when none).
void push_unit_name(lua_State* L, int type_id);

}  // namespace game
