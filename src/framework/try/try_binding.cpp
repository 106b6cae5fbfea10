// `try` runs its function, catch and finally each under a protected call
// with a continuation, so any of them may suspend the running coroutine.
// Everything the steps share lives on the stack:
//   1 the record, 2 the message handler, 3 the pending error,
//   4 whether an error is pending, 5... the results.
// The context value holds the step and the count of the results.
#include "framework/try/try_binding.hpp"

#include "framework/exception/exception_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/publish.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

constexpr const char* kMarkerKey = "framework.FINALLY_RETURN";

enum Step : lua_KContext { kBody = 0, kCatch = 1, kFinally = 2 };
constexpr int kRecord = 1, kHandler = 2, kPending = 3, kHasPending = 4, kResults = 5;

lua_KContext context(Step step, int results) {
  return step | (static_cast<lua_KContext>(results) << 2);
}

bool failed(int status) { return status != LUA_OK && status != LUA_YIELD; }

// The error on top becomes the pending error.
void set_pending(lua_State* L) {
  lua_replace(L, kPending);
  lua_pushboolean(L, 1);
  lua_replace(L, kHasPending);
}

void push_marker(lua_State* L) {
  if (!push_kept(L, kMarkerKey)) {
    lua_newtable(L);
    keep(L, kMarkerKey);
  }
}

int step(lua_State* L, int status, lua_KContext ctx);

int finish(lua_State* L) {
  if (lua_toboolean(L, kHasPending)) {
    lua_pushvalue(L, kPending);
    return lua_error(L);
  }
  return lua_gettop(L) - kHasPending;
}

int run_finally(lua_State* L) {
  const int results = lua_gettop(L) - kHasPending;
  if (lua_getfield(L, kRecord, "finally") == LUA_TNIL) {
    lua_pop(L, 1);
    return finish(L);
  }
  return lua::pcall<step>(L, 0, LUA_MULTRET, kHandler, context(kFinally, results));
}

int step(lua_State* L, int status, lua_KContext ctx) {
  const int results = static_cast<int>(ctx >> 2);
  switch (static_cast<Step>(ctx & 3)) {
    case kBody:
      if (failed(status)) {
        set_pending(L);
        lua_settop(L, kHasPending);
        lua_pushnil(L);  // a swallowed failure gives one absent value
      }
      if (lua_toboolean(L, kHasPending)) {
        if (lua_getfield(L, kRecord, "catch") != LUA_TNIL) {
          lua_pushvalue(L, kPending);
          return lua::pcall<step>(L, 1, 1, kHandler, context(kCatch, lua_gettop(L) - 6));
        }
        lua_pop(L, 1);
      }
      return run_finally(L);
    case kCatch:
      if (failed(status)) {
        set_pending(L);
      } else if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_replace(L, kPending);
        lua_pushboolean(L, 0);
        lua_replace(L, kHasPending);
      } else {
        lua_replace(L, kPending);
      }
      lua_settop(L, kHasPending + results);
      return run_finally(L);
    case kFinally: {
      if (failed(status)) {
        set_pending(L);
        lua_settop(L, kHasPending + results);
        return finish(L);
      }
      const int first = kResults + results;
      bool replaces = false;
      if (lua_gettop(L) >= first) {
        push_marker(L);
        replaces = lua_rawequal(L, -1, first);
        lua_pop(L, 1);
      }
      if (replaces) {
        const int top = lua_gettop(L);
        lua_rotate(L, kResults, -(results + 1));
        lua_settop(L, top - results - 1);
      } else {
        lua_settop(L, kHasPending + results);
      }
      return finish(L);
    }
  }
  return finish(L);
}

// Makes room for `n` arguments and returns n: none below 1, an error when
// the stack cannot hold them.
int argument_room(lua_State* L, lua_Integer n) {
  if (n < 1) return 0;
  if (n > LUAI_MAXSTACK || !lua_checkstack(L, static_cast<int>(n))) {
    luaL_error(L, "too many arguments");
  }
  return static_cast<int>(n);
}

// Pushes the function and the arguments the record describes; returns the
// count of arguments.
int push_call(lua_State* L) {
  lua_geti(L, kRecord, 1);
  if (lua_getfield(L, kRecord, "args") != LUA_TNIL) {
    const int args = lua_gettop(L);
    lua_Integer n = 0;
    if (lua_getfield(L, args, "n") == LUA_TNUMBER && lua_isinteger(L, -1)) {
      n = lua_tointeger(L, -1);
      lua_pop(L, 1);
    } else {
      lua_pop(L, 1);
      n = luaL_len(L, args);
    }
    const int count = argument_room(L, n);
    for (int i = 1; i <= count; ++i) lua_geti(L, args, i);
    lua_remove(L, args);
    return count;
  }
  lua_pop(L, 1);
  const lua_Integer length = luaL_len(L, kRecord);
  const int count = argument_room(L, length > 1 ? length - 1 : 0);
  for (int i = 2; i <= count + 1; ++i) lua_geti(L, kRecord, i);
  return count;
}

// try(record); the stack holds the record alone.
int run_try(lua_State* L) {
  lua_settop(L, kRecord);
  luaL_checktype(L, kRecord, LUA_TTABLE);
  lua_geti(L, kRecord, 1);
  const bool has_function = lua_isfunction(L, -1);
  lua_pop(L, 1);
  if (!has_function) {
    lua_pushliteral(L, "找不到try的实现函数");
    push_exception(L, -1, 1);
    return lua_error(L);
  }
  lua_pushcfunction(L, lua::fn<exception_handler>);
  lua_pushnil(L);
  lua_pushboolean(L, 0);
  const int nargs = push_call(L);
  return lua::pcall<step>(L, nargs, LUA_MULTRET, kHandler, context(kBody, 0));
}

int try_(lua_State* L) { return run_try(L); }

// Upvalue: the record. The arguments of the call are not used.
int wrapped_try(lua_State* L) {
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(1));
  return run_try(L);
}

int try_wrap(lua_State* L) {
  lua_settop(L, 1);
  lua::push<wrapped_try>(L, 1);
  return 1;
}

}  // namespace

int open_try(lua_State* L) {
  host::ScriptState::of(L).load(L, module_names::exception);
  lua_createtable(L, 0, 3);
  const int record = lua_gettop(L);
  export_function(L, record, "try", lua::fn<try_>, "try", kGlobal);
  export_function(L, record, "try_wrap", lua::fn<try_wrap>, "try_wrap", kGlobal);
  push_marker(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, record, "FINALLY_RETURN");
  publish(L, "FINALLY_RETURN", kGlobal);
  return 1;
}

}  // namespace framework
