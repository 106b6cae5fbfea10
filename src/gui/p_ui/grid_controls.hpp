// The older set's table controls: modules
// "Res/script/common/base/p_ui/datagrid" and ".../grid".
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_p_ui_datagrid(lua_State* L);
int open_p_ui_grid(lua_State* L);

}  // namespace framework
