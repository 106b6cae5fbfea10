// Error guards the framework's modules share.
#pragma once

#include "framework/support/logging.hpp"
#include "lua/api.hpp"

namespace framework {

// Calls the function below the `nargs` arguments on top of the stack under a
// protected call; an error is logged at error level with the traceback of
// where it was raised. Pops the function and the arguments; returns whether
// the call succeeded.
bool guarded_call(lua_State* L, int nargs);

}  // namespace framework
