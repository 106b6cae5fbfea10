// `window`: the library's titled, dockable window over the host's window
// control, with a themed frame, a title bar and one content view.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the window's type handle.
int open_window(lua_State* L);

}  // namespace controls
