#pragma once

#include "lua/api.hpp"

namespace startup::settings {

// The settings module: reads the saved settings, applies them to the host,
// sets up the settings dialog and stores its handlers and the exit path's
// (startup/exit); gives {toggle, is_show}. Nothing on a host that cannot
// apply a display mode.
int open_settings(lua_State* L);

}  // namespace startup::settings
