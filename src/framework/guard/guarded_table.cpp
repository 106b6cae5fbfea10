#include "framework/guard/guarded_table.hpp"

#include <cstring>
#include <string>
#include <utility>

#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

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

// With the guarded function at `function`: tells the guard-aware native
// that the call about to be made is its guard's.
void arm(lua_State* L, GuardedNative& native, int function) {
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
  arm(L, guarded_native(L), 2);
  return lua::pcall<guard_finish>(L, nargs, LUA_MULTRET, 1, 0);
}

// The host's call through a guard: [guard, args...] on top; the host takes
// no results. The guard's function is read onto the top; the native's
// shortcut takes it from there, so nothing below moves.
void direct_guard_call(lua_State* L, int nargs) {
  const int guard = lua_gettop(L) - nargs;
  lua_getupvalue(L, guard, 1);
  auto& native = guarded_native(L);
  const bool own = native.function && lua_tocfunction(L, -1) == native.function;
  // The shortcut runs disarmed: what it calls is no guard's call of the
  // native.
  const bool shortcut = own && native.direct && native.direct(L, nargs);
  lua_getupvalue(L, guard, 2);
  void* counter = lua_touserdata(L, -1);
  if (!shortcut) {
    lua_pop(L, 1);
    lua_replace(L, guard);
    native.armed = own;
    guarded_call(L, nargs);
    native.armed = false;
  }
  settle(L, LUA_OK, counter);
  lua_settop(L, guard - 1);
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

GuardedNative& guarded_native(lua_State* L) { return host::ScriptState::of(L).data<GuardedNative>(); }

void set_guarded_native(lua_State* L, lua_CFunction function, bool (*direct)(lua_State*, int)) {
  auto& native = guarded_native(L);
  native.function = function;
  native.direct = direct;
}

void safe_callback(lua_State* L) {
  host::ScriptState::of(L).set_call_through({lua::fn<guard_call>, direct_guard_call});
  lua_newtable(L);
  if (push_kept_metatable(L, kMetatable)) {
    lua::push<safe_newindex>(L);
    lua_setfield(L, -2, "__newindex");
  }
  lua_setmetatable(L, -2);
}

}  // namespace framework
