#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/profiler": `new` makes a stopwatch record.
int open_profiler(lua_State* L);
}  // namespace framework
