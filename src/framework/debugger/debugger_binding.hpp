#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/debugger": an operation (wait) that starts
// the host's remote script debugger on Windows, listening on the loopback
// interface, and first waits for it to attach when wait is true.
int open_debugger(lua_State* L);
}  // namespace framework
