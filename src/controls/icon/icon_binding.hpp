// The image components: `appui_basic_icon` (an icon of two tinted layers or
// an image file), `icon_text` (a small icon and a label in a row that
// reports clicks and hovering) and `appui_basic_loading_icon` (a looping
// spinner).
#pragma once

#include "lua/api.hpp"

namespace controls::icon {

int open_icon(lua_State* L);
int open_icon_text(lua_State* L);
int open_loading_icon(lua_State* L);

}  // namespace controls::icon
