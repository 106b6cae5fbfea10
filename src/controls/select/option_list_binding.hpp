// The floating option lists of the single and the multi select:
// `appui_select_options` and the check list `appui_check_options`.
#pragma once

#include "lua/api.hpp"

namespace controls {

int open_select_options(lua_State* L);
int open_check_options(lua_State* L);

}  // namespace controls
