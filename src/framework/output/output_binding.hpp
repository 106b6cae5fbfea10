#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/output": the output panel "____output",
// shown at load; `info` and `error` add lines to it.
int open_output(lua_State* L);
}  // namespace framework
