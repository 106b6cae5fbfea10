#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.error_info": sets base.get_error_info.
int open_error_info(lua_State* L);
}  // namespace framework
