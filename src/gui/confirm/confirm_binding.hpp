// Module "Res/script/common/base/confirm": the state's confirm dialog.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_confirm(lua_State* L);

}  // namespace framework
