// `appui_select_button`: the closed box of the drop-down selects.
#pragma once

#include "lua/api.hpp"

namespace controls {

int open_select_button(lua_State* L);

}  // namespace controls
