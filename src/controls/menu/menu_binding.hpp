// Menus: the menu panel with its entry rows and width measurer, the
// context menu, and the menu bar with its buttons. One module declares the
// five component names and `popup_context_menu` (so that each
// implementation refers to the others), a second gives the components
// their operations; both return the same set.
#pragma once

#include "lua/api.hpp"

namespace controls {

int open_menu_class(lua_State* L);
int open_menu(lua_State* L);

}  // namespace controls
