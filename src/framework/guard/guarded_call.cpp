#include "framework/guard/guarded_call.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// Pushes `base.error`, or nil when `base` is no table. Run under a
// protected call of its own: reading `error` may run a script's metamethod.
int push_reporter(lua_State* L) {
  if (!find_global_table(L, "base")) {
    lua_pushnil(L);
    return 1;
  }
  lua_getfield(L, -1, "error");
  return 1;
}

// Calls a script's own reporter with the error value: 1 the reporter,
// 2 the value.
int call_reporter(lua_State* L) {
  lua_call(L, 1, 0);
  return 0;
}

// Logs the error value at 1 and the reporter's own error on top.
void log_failed_reporter(lua_State* L) {
  log_error(L, lua::error_text(L, 1));
  log_error(L, "error in the error reporter: " + lua::error_text(L, -1));
  lua_pop(L, 1);
}

// The message handler of Report::message: the error's text.
int message_handler(lua_State* L) {
  lua::push(L, lua::error_text(L, 1));
  return 1;
}

}  // namespace

// The framework's own reporter runs in this frame, so its traceback
// starts where it would as the handler itself.
int report_through_base(lua_State* L) {
  lua_settop(L, 1);
  lua_pushcfunction(L, lua::fn<push_reporter>);
  if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
    log_failed_reporter(L);
    return 1;
  }
  if (lua_tocfunction(L, 2) == lua::fn<report_error>) {
    report_error(L);
    return 1;
  }
  if (!lua_isfunction(L, 2)) {
    log_error(L, lua::error_text(L, 1));
    lua_settop(L, 1);
    return 1;
  }
  lua_pushcfunction(L, lua::fn<call_reporter>);
  lua_insert(L, 2);
  lua_pushvalue(L, 1);
  if (lua_pcall(L, 2, 0, 0) != LUA_OK) log_failed_reporter(L);
  lua_settop(L, 1);
  return 1;
}

void push_report_handler(lua_State* L, Report report) {
  switch (report) {
    case Report::reporter: push_error_handler(L); break;
    case Report::traceback: lua_pushcfunction(L, host::traceback_handler); break;
    case Report::message: lua_pushcfunction(L, lua::fn<message_handler>); break;
  }
}

void log_stopped(lua_State* L, int status, Report report) {
  if (report == Report::reporter) {
    log_unhandled(L, status);
  } else {
    log_error(L, lua::error_text(L, -1));
  }
}

void log_unhandled_error(lua_State* L) { log_error(L, lua::error_text(L, -1)); }

int report_error(lua_State* L) {
  lua_settop(L, 1);
  auto& logger = host::ScriptState::of(L).services().logger;
  const std::string message = lua::error_text(L, 1);
  logger.log(host::Level::error, message);
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
    luaL_traceback(L, L, message.c_str(), 1);
    logger.log(host::Level::error, lua::to_view(L, -1));
    lua_pop(L, 1);
  } else {
    logger.log(host::Level::error, message);
  }
  return 1;
}

}  // namespace framework
