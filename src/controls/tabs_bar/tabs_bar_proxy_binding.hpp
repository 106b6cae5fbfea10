// `tabs_bar_proxy`: the class the editor host drives, one per dock area.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the class.
int open_tabs_bar_proxy(lua_State* L);

}  // namespace controls
