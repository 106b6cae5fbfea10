#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.log": the formatted log variants and the globals fmt, printf.
int open_log(lua_State* L);
}  // namespace framework
