// Exceptions: the class `Exception`, `to_exception`, `throw` and the
// default exception handler.
#pragma once

#include "lua/api.hpp"

namespace framework {

// Pushes `to_exception` of the value at `index`: an exception is pushed
// unchanged, any other value becomes a new `Exception` whose message it is,
// with the traceback of the running stack from `level` outward.
void push_exception(lua_State* L, int index, int level);

// A message handler for protected calls: turns the error into an exception
// whose traceback starts where the error was raised.
int exception_handler(lua_State* L);

// Module "Res/script/common/base/exception".
int open_exception(lua_State* L);

}  // namespace framework
