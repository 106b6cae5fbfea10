#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/tracer": `new` makes a call-tree tracer
// whose hook on the script runtime's calls and returns is native.
int open_tracer(lua_State* L);
}  // namespace framework
