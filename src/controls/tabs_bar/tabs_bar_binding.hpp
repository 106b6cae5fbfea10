// `tabs_bar`: the row of tabs above a group of docked editor windows.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the strip's type handle.
int open_tabs_bar(lua_State* L);

}  // namespace controls
