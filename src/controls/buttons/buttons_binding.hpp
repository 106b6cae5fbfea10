// The push buttons `appui_button`, `appui_tool_button` and
// `appui_scene_button`: three statuses, the hover and press flags, five
// looks from the current theme, and the click callback.
#pragma once

#include "lua/api.hpp"

namespace controls::buttons {

int open_button(lua_State* L);
int open_tool_button(lua_State* L);
int open_scene_button(lua_State* L);

}  // namespace controls::buttons
