// The older set's simple controls: modules "Res/script/common/base/p_ui/btn",
// ".../new_btn" and ".../checkbox", each of which registers its type with
// the registry and gives the control's definition.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_p_ui_btn(lua_State* L);
int open_p_ui_new_btn(lua_State* L);
int open_p_ui_button(lua_State* L);
int open_p_ui_checkbox(lua_State* L);

}  // namespace framework
