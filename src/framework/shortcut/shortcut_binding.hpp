#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.shortcut": in a game state, `shortcut` of `base` over the
// host's shortcut service and "on_shortcut_pressed" in the plain global
// table `shortcut_events`; in any other state nothing.
int open_shortcut(lua_State* L);
}  // namespace framework
