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

// A native function a guard may call knowing that it is one: while it runs
// as a guard's function, the guard's protected call is the one that
// reports its errors, so it may make its last call of a Lua function
// unprotected instead of protecting it a second time.
struct GuardedNative {
  lua_CFunction function = nullptr;
  bool armed = false;  // a guard is about to call `function`
};

// Makes `function` the state's guard-aware native.
void set_guarded_native(lua_State* L, lua_CFunction function);

// Called first thing by the guard-aware native: whether this call of it is
// a guard's call of its function (asking ends that).
bool called_by_guard(lua_State* L);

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
