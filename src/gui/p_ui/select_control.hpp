// The older set's drop-down select: module "Res/script/common/base/p_ui/select".
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_p_ui_select(lua_State* L);

}  // namespace framework
