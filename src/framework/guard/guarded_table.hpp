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

// Calls the function below the `nargs` arguments on top of the stack, with
// the reporter as message handler (the error is logged when there is none);
// pops the function and its arguments and returns the call's status.
int call_reported(lua_State* L, int nargs);

// Pushes `base.error` as it is now, or nil when there is none.
void push_reporter(lua_State* L);

// After a guarded call ended with `status`: when it failed and there was no
// reporter to see the error, logs the error value on top at error level.
void log_unreported(lua_State* L, int status, bool has_reporter);

}  // namespace framework
