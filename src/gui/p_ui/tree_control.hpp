// The older set's tree view: module "Res/script/common/base/p_ui/tree".
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_p_ui_tree(lua_State* L);

}  // namespace framework
