// Error guards the framework's modules share.
#pragma once

#include <string_view>

#include "host/logger.hpp"
#include "lua/api.hpp"

namespace framework {

// Logs `text` at `level` through the host's logger.
void log_line(lua_State* L, host::Level level, std::string_view text);

// Logs `text` at error level through the host's logger.
void log_error(lua_State* L, std::string_view text);

// Calls the function below the `nargs` arguments on top of the stack under a
// protected call; an error is logged at error level with the traceback of
// where it was raised. Pops the function and the arguments; returns whether
// the call succeeded.
bool guarded_call(lua_State* L, int nargs);

}  // namespace framework
