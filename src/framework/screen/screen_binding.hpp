#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.screen": `screen` of `base` over the host's screen, the host
// callbacks "on_screen_resolution_changed" and "on_orientation_changed" in
// `game_events`, and the safe area of the root control.
int open_screen(lua_State* L);
}  // namespace framework
