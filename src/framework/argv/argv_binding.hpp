#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/argv": get, get_bool, has.
int open_argv(lua_State* L);
}  // namespace framework
