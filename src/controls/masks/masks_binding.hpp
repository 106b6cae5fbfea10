// The rounded primitives: `appui_basic_round_corner` (a panel with rounded
// corners), `appui_basic_border` (a rounded ring around an inner fill) and
// `viewport` (the viewport control with rounded corners).
#pragma once

#include "lua/api.hpp"

namespace controls::masks {

int open_round_corner(lua_State* L);
int open_border(lua_State* L);
int open_viewport(lua_State* L);

}  // namespace controls::masks
