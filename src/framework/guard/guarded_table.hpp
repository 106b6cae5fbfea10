// The guarded callback tables (`game_events`, `ui_events`) and the error
// reporter `base.error` that every guard of the framework uses.
#pragma once

#include <cstdint>

#include "lua/api.hpp"

namespace framework {

// Per-state count of guarded calls, the two frame callbacks excluded.
struct CallbackCounter {
  std::int64_t calls = 0;
};

// Pushes a new guarded callback table (`safe_callback`).
void safe_callback(lua_State* L);

// base.error: logs the error value, then the value followed by the stack.
int report_error(lua_State* L);

// Calls the function below the `nargs` arguments on top of the stack under
// the guards' message handler; pops the function and its arguments and
// returns the call's status.
int call_reported(lua_State* L, int nargs);

// Pushes the guards' message handler: it passes the error value to
// `base.error` as it is when the error is raised, or logs the value when
// there is none.
void push_error_handler(lua_State* L);

// After a call under that handler ended with `status`: logs the error value
// on top when the handler never saw it (out of memory).
void log_unhandled(lua_State* L, int status);

}  // namespace framework
