#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/localization": keeps the chosen language and
// hands it to the host; also makes `set_language` a global function.
int open_localization(lua_State* L);
}  // namespace framework
