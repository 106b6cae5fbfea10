// The framework's one guarded call and its error reporter `base.error`.
//
// Every call the framework makes into script code that must not end the
// caller (host callbacks, event handlers, reload handlers, clean
// functions) runs under a protected call whose message handler reports the
// error; what the handler never sees (out of memory, a failing handler) is
// logged after the call. Calls that may yield use the same handler through
// `push_error_handler` and `log_unhandled` with `lua::pcall`.
#pragma once

#include "lua/api.hpp"
#include "lua/boundary.hpp"

namespace framework {

// How a guarded call reports an error it stops.
enum class Report {
  reporter,   // hands the error value to `base.error` (the framework's reporter)
  traceback,  // logs the message followed by the traceback, as one line
  message,    // logs the message alone
};

// Pushes the message handler of `report`.
void push_report_handler(lua_State* L, Report report);

// After a call under that handler stopped with `status`: logs what the
// handler did not report.
void log_stopped(lua_State* L, int status, Report report);

// The message handler of `Report::reporter`: it passes the error value to
// `base.error` as it is when the error is raised, or logs the value when
// there is none. When `base.error` raises in turn, both errors are logged,
// once each, and the original error stays the call's error.
int report_through_base(lua_State* L);

// Pushes that handler.
inline void push_error_handler(lua_State* L) { lua_pushcfunction(L, lua::fn<report_through_base>); }

// Logs the error value on top.
void log_unhandled_error(lua_State* L);

// After a call under that handler ended with `status`: logs the error value
// on top when the handler never saw it (out of memory) or failed itself.
inline void log_unhandled(lua_State* L, int status) {
  if (status == LUA_ERRMEM || status == LUA_ERRERR) log_unhandled_error(L);
}

// base.error: logs the error value, then the value followed by the stack.
int report_error(lua_State* L);

// Calls the function below the `nargs` arguments on top of the stack under
// a protected call; an error is reported as `report` says and goes no
// further. Pops the function and the arguments; returns whether the call
// succeeded. Inline: the host's calls of guarded callbacks go through it.
inline bool guarded_call(lua_State* L, int nargs, Report report = Report::reporter) {
  const int function = lua_gettop(L) - nargs;
  if (report == Report::reporter) {
    push_error_handler(L);
  } else {
    push_report_handler(L, report);
  }
  lua_insert(L, function);
  const int status = lua_pcall(L, nargs, 0, function);
  if (status != LUA_OK) log_stopped(L, status, report);
  lua_settop(L, function - 1);
  return status == LUA_OK;
}

// As `guarded_call` with `Report::reporter`, the message handler already
// pushed (`push_error_handler`) just below the function, so nothing moves.
// Pops the function and the arguments; the handler (and after an error its
// value) stays for the caller to clear with what it pushed before.
inline bool guarded_call_over_handler(lua_State* L, int nargs) {
  const int handler = lua_gettop(L) - nargs - 1;
  const int status = lua_pcall(L, nargs, 0, handler);
  if (status != LUA_OK) log_unhandled(L, status);
  return status == LUA_OK;
}

}  // namespace framework
