#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/path": returns the path constructor.
int open_path(lua_State* L);
}  // namespace framework
