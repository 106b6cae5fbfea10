// `appui_basic_focus`: a wrapper that tells its children when they gain and
// lose the focus, the focus following the mouse.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the wrapper's type handle.
int open_focus(lua_State* L);

}  // namespace controls
