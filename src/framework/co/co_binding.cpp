#include "framework/co/co_binding.hpp"

#include <string>

#include "framework/support/logging.hpp"
#include "framework/support/publish.hpp"
#include "framework/timer/timer_binding.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// Flags of one waiting call, kept in the completion callback's upvalue 2.
enum : lua_Integer { kSuspended = 1, kAnswered = 2 };

// Resumes `co` with the `nargs` values on top of L. A failure is logged as
// the error's text directly followed by the coroutine's traceback.
void resume_logged(lua_State* L, lua_State* co, int nargs) {
  lua_xmove(L, co, nargs);
  int results = 0;
  const int status = lua_resume(co, L, nargs, &results);
  if (status == LUA_OK || status == LUA_YIELD) {
    lua_pop(co, results);
    return;
  }
  lua_xmove(co, L, 1);
  std::string line = lua::to_text(L, -1);
  lua_pop(L, 1);
  luaL_traceback(L, co, nullptr, 0);
  line += lua::to_view(L, -1);
  lua_pop(L, 1);
  log_error(L, line);
}

// The completion callback of a waiting call. Upvalues: 1 the coroutine,
// 2 the flags, 3 the values of an early answer (a list with its count `n`).
int completion(lua_State* L) {
  const lua_Integer flags = lua_tointeger(L, lua_upvalueindex(2));
  if (flags & kAnswered) return 0;
  lua_pushinteger(L, flags | kAnswered);
  lua_replace(L, lua_upvalueindex(2));
  const int n = lua_gettop(L);
  if (!(flags & kSuspended)) {
    lua_createtable(L, n, 1);
    for (int i = 1; i <= n; ++i) {
      lua_pushvalue(L, i);
      lua_rawseti(L, -2, i);
    }
    lua_pushinteger(L, n);
    lua_setfield(L, -2, "n");
    lua_replace(L, lua_upvalueindex(3));
    return 0;
  }
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);  // keeps the coroutine anchored while it runs
  resume_logged(L, co, n);
  return 0;
}

// After the operation returned (or was resumed after suspending itself).
// Stack: [completion callback].
int await_finish(lua_State* L, int, lua_KContext) {
  lua_getupvalue(L, 1, 2);
  const lua_Integer flags = lua_tointeger(L, -1);
  lua_pop(L, 1);
  if (flags & kAnswered) {
    lua_getupvalue(L, 1, 3);
    lua_getfield(L, -1, "n");
    const int n = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    luaL_checkstack(L, n, "too many results");
    for (int i = 1; i <= n; ++i) lua_rawgeti(L, 2, i);
    return n;
  }
  lua_pushinteger(L, flags | kSuspended);
  lua_setupvalue(L, 1, 2);
  lua_settop(L, 0);
  // The values the completion callback resumes with are the results.
  return lua_yield(L, 0);
}

// wrap's waiting function; upvalue: the operation.
int waiting(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  return await_call(L);
}

int wrap(lua_State* L) {
  lua_settop(L, 1);
  lua::push<waiting>(L, 1);
  return 1;
}

int call(lua_State* L) {
  if (lua_gettop(L) == 0) lua_pushnil(L);
  return await_call(L);
}

// Starts the function at 1 with the values above it; what is not a
// function raises to the caller and nothing starts.
void start_checked(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  start_coroutine(L, lua_gettop(L) - 1);
}

int async(lua_State* L) {
  start_checked(L);
  return 0;
}

// Upvalues: 1 the function, 2 the arguments (a list with its count `n`).
int deferred_async(lua_State* L) {
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_getfield(L, lua_upvalueindex(2), "n");
  const int n = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  luaL_checkstack(L, n, "too many arguments");
  for (int i = 1; i <= n; ++i) lua_rawgeti(L, lua_upvalueindex(2), i);
  start_checked(L);
  return 0;
}

int async_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  const int n = lua_gettop(L) - 1;
  lua_pushcfunction(L, lua::fn<timers::next>);
  lua_pushvalue(L, 1);
  lua_createtable(L, n, 1);
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, i + 1);
    lua_rawseti(L, -2, i);
  }
  lua_pushinteger(L, n);
  lua_setfield(L, -2, "n");
  lua::push<deferred_async>(L, 2);
  lua_call(L, 1, 0);
  return 0;
}

// Upvalue: the function.
int started(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  start_checked(L);
  return 0;
}

int will_async(lua_State* L) {
  lua_settop(L, 1);
  lua::push<started>(L, 1);
  return 1;
}

int sleep(lua_State* L) {
  lua_settop(L, 1);
  lua_pushcfunction(L, lua::fn<timers::wait>);
  lua_insert(L, 1);
  return await_call(L);
}

int sleep_one_frame(lua_State* L) {
  lua_settop(L, 0);
  lua_pushcfunction(L, lua::fn<timers::next>);
  return await_call(L);
}

struct Member {
  const char* name;            // in the module's record
  const char* coroutine_name;  // on the coroutine facility
  lua_CFunction function;
};

const Member kMembers[] = {
    {"wrap", "co_wrap", lua::fn<wrap>},
    {"call", "call", lua::fn<call>},
    {"async", "async", lua::fn<async>},
    {"async_next", "async_next", lua::fn<async_next>},
    {"will_async", "will_async", lua::fn<will_async>},
    {"sleep", "sleep", lua::fn<sleep>},
    {"sleep_one_frame", "sleep_one_frame", lua::fn<sleep_one_frame>},
};

}  // namespace

int co_sleep(lua_State* L) { return sleep(L); }

int co_sleep_one_frame(lua_State* L) { return sleep_one_frame(L); }

void wrap_waiting(lua_State* L) { lua::push<waiting>(L, 1); }

int await_call(lua_State* L) {
  if (lua_pushthread(L)) {
    lua::raise(L, "cannot wrap coroutine by main thread!!!");
  }
  const int nargs = lua_gettop(L) - 2;
  lua_pushinteger(L, 0);
  lua_pushnil(L);
  lua::push<completion>(L, 3);
  lua_pushvalue(L, -1);
  lua_insert(L, 1);  // [callback, operation, arguments..., callback]
  return lua::call<await_finish>(L, nargs + 1, 0, 0);
}

void start_coroutine(lua_State* L, int nargs) {
  lua_State* co = lua_newthread(L);
  lua_insert(L, -(nargs + 2));  // keeps the coroutine anchored while it runs
  lua_xmove(L, co, nargs + 1);
  int results = 0;
  const int status = lua_resume(co, L, nargs, &results);
  if (status == LUA_OK || status == LUA_YIELD) {
    lua_pop(co, results);
  } else {
    lua_xmove(co, L, 1);
    log_error(L, lua::to_text(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

int open_co(lua_State* L) {
  lua_createtable(L, 0, 7);
  const int record = lua_gettop(L);
  for (const Member& member : kMembers) {
    export_function(L, record, member.name, member.function, member.coroutine_name, kCoroutine);
  }
  return 1;
}

}  // namespace framework
