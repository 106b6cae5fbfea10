#include "framework/guard/guarded_table.hpp"

#include <cstring>
#include <string>
#include <utility>

#include "framework/base_table.hpp"
#include "framework/support/guarded.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

constexpr const char* kMetatable = "framework.safe_callback";

// Upvalues of a guard: 1 the guarded function, 2 the state's counter (a
// light userdata), or false for the uncounted frame callbacks.

// Counts the call and logs a failure the message handler never saw.
void settle(lua_State* L, int status, void* counter) {
  if (counter) ++static_cast<CallbackCounter*>(counter)->calls;
  log_unhandled(L, status);
}

GuardedNative& guarded_native(lua_State* L) { return host::ScriptState::of(L).data<GuardedNative>(); }

// With the guarded function at `function`: tells the guard-aware native
// that the call about to be made is its guard's.
void arm(lua_State* L, int function) {
  auto& native = guarded_native(L);
  native.armed = native.function && lua_tocfunction(L, function) == native.function;
}

// Stack while a guard runs: 1 the message handler, 2.. the results.
int guard_finish(lua_State* L, int status, lua_KContext) {
  guarded_native(L).armed = false;
  settle(L, status, lua_touserdata(L, lua_upvalueindex(2)));
  if (status != LUA_OK && status != LUA_YIELD) return 0;
  if (lua_gettop(L) < 2) return 0;
  lua_settop(L, 2);
  return 1;
}

int guard_call(lua_State* L) {
  const int nargs = lua_gettop(L);
  push_error_handler(L);
  lua_insert(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 2);
  arm(L, 2);
  return lua::pcall<guard_finish>(L, nargs, LUA_MULTRET, 1, 0);
}

// The message handler of every guarded call: hands the error value to
// `base.error` as it is when the error is raised, or logs it when there is
// none. The framework's own reporter runs in this frame, so its traceback
// starts where it would as the handler itself.
int report_through_base(lua_State* L) {
  lua_settop(L, 1);
  if (find_global_table(L, "base")) {
    lua_getfield(L, -1, "error");
    lua_remove(L, -2);
  }
  if (lua_tocfunction(L, 2) == lua::fn<report_error>) return report_error(L);
  if (!lua_isfunction(L, 2)) {
    log_error(L, lua::to_text(L, 1));
    lua_settop(L, 1);
    return 1;
  }
  lua_insert(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

// The host's call through a guard: [guard, args...] on top; the host takes
// no results.
void direct_guard_call(lua_State* L, int nargs) {
  const int guard = lua_gettop(L) - nargs;
  lua_getupvalue(L, guard, 2);
  void* counter = lua_touserdata(L, -1);
  lua_pop(L, 1);
  lua_getupvalue(L, guard, 1);
  lua_replace(L, guard);
  arm(L, guard);
  call_reported(L, nargs);
  guarded_native(L).armed = false;
  settle(L, LUA_OK, counter);
}

bool is_frame_callback(lua_State* L, int key) {
  if (lua_type(L, key) != LUA_TSTRING) return false;
  const char* name = lua_tostring(L, key);
  return std::strcmp(name, "on_update") == 0 || std::strcmp(name, "on_post_update") == 0;
}

// __newindex fires only for names the table does not hold: those get a
// guard; a name already held is stored as given, by Lua's own rules.
int safe_newindex(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (lua_isfunction(L, 3)) {
    lua_pushvalue(L, 3);
    if (is_frame_callback(L, 2)) {
      lua_pushboolean(L, 0);
    } else {
      lua_pushlightuserdata(L, &host::ScriptState::of(L).data<CallbackCounter>());
    }
    lua::push<guard_call>(L, 2);
    lua_replace(L, 3);
  }
  lua_rawset(L, 1);
  return 0;
}

}  // namespace

void set_guarded_native(lua_State* L, lua_CFunction function) { guarded_native(L).function = function; }

bool called_by_guard(lua_State* L) { return std::exchange(guarded_native(L).armed, false); }

void safe_callback(lua_State* L) {
  host::ScriptState::of(L).set_call_through({lua::fn<guard_call>, direct_guard_call});
  lua_newtable(L);
  if (push_kept_metatable(L, kMetatable)) {
    lua::push<safe_newindex>(L);
    lua_setfield(L, -2, "__newindex");
  }
  lua_setmetatable(L, -2);
}

int call_reported(lua_State* L, int nargs) {
  const int function = lua_gettop(L) - nargs;
  push_error_handler(L);
  lua_insert(L, function);
  const int status = lua_pcall(L, nargs, 0, function);
  settle(L, status, nullptr);
  lua_settop(L, function - 1);
  return status;
}

void push_error_handler(lua_State* L) { lua_pushcfunction(L, lua::fn<report_through_base>); }

void log_unhandled(lua_State* L, int status) {
  if (status == LUA_ERRMEM) log_error(L, lua::to_text(L, -1));
}

int report_error(lua_State* L) {
  lua_settop(L, 1);
  const std::string message = lua::to_text(L, 1);
  log_error(L, message);
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
    luaL_traceback(L, L, message.c_str(), 1);
    log_error(L, lua::to_view(L, -1));
    lua_pop(L, 1);
  } else {
    log_error(L, message);
  }
  return 1;
}

}  // namespace framework
