#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.settings": `settings` of `base` over the host's option store,
// and the host callback "on_settings_changed" in `game_events`.
int open_settings(lua_State* L);
}  // namespace framework
