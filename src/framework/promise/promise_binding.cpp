// A promise is a record {_ret, _error, _ready, _eq}; its waiting readers
// wait in the waiting queue `_eq`, which is closed when the promise is set,
// so closing answers them oldest first.
#include "framework/promise/promise_binding.hpp"

#include <cstring>

#include "framework/base_table.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/event_deque/event_deque_binding.hpp"
#include "framework/exception/exception_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/publish.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

constexpr const char* kPromiseMeta = "framework.promise";
constexpr const char* kJoinMeta = "framework.multi_promise";

extern const luaL_Reg kPromiseMethods[];
extern const luaL_Reg kJoinMethods[];

void push_new_promise(lua_State* L) {
  lua_createtable(L, 0, 4);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "_ready");
  push_new_event_queue(L);
  lua_setfield(L, -2, "_eq");
  push_record_class(L, kPromiseMeta, kPromiseMethods);
  lua_setmetatable(L, -2);
}

// Sets the promise at `promise` to the values at `value` and `error`
// unless it is set; answers its readers. Returns whether it was set now.
bool try_set_values(lua_State* L, int promise, int value, int error) {
  promise = lua_absindex(L, promise);
  value = lua_absindex(L, value);
  error = lua_absindex(L, error);
  if (raw_flag(L, promise, "_ready")) return false;
  lua_pushvalue(L, value);
  lua_setfield(L, promise, "_ret");
  lua_pushvalue(L, error);
  lua_setfield(L, promise, "_error");
  lua_pushboolean(L, 1);
  lua_setfield(L, promise, "_ready");
  push_raw(L, promise, "_eq");
  event_queue_close(L, -1);
  lua_pop(L, 1);
  return true;
}

// A reader's answer from the waiting queue. Upvalues: 1 the promise, 2 the
// reader's callback. The queue answers "closed" when the promise is set.
int reader_answer(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, lua_upvalueindex(2));
  if (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "closed") == 0) {
    push_raw(L, lua_upvalueindex(1), "_ret");
    push_raw(L, lua_upvalueindex(1), "_error");
  } else {
    lua_pushnil(L);
    lua_pushvalue(L, 2);
  }
  lua_call(L, 2, 0);
  return 0;
}

int get(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  const bool has_callback = !lua_isnil(L, 3);
  if (raw_flag(L, 1, "_ready")) {
    if (has_callback) lua_pushvalue(L, 3);
    push_raw(L, 1, "_ret");
    push_raw(L, 1, "_error");
    if (!has_callback) return 2;
    lua_call(L, 2, 0);
    return 0;
  }
  if (!has_callback) {
    lua_pushnil(L);
    lua_pushliteral(L, "empty");
    return 2;
  }
  push_raw(L, 1, "_eq");
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 3);
  lua::push<reader_answer>(L, 2);
  event_queue_wait(L, 4, 2, 5);
  return 0;
}

int co_get(lua_State* L) {
  lua_settop(L, 2);
  lua_pushcfunction(L, lua::fn<get>);
  lua_insert(L, 1);
  return await_call(L);
}

enum Wanted : lua_KContext { kResult, kError };

// After co_get: [value, error].
int co_finish(lua_State* L, int, lua_KContext wanted) {
  if (wanted == kError) return 1;
  if (!lua_isnil(L, -1)) {
    push_exception(L, -1, 1);
    return lua_error(L);
  }
  lua_pop(L, 1);
  return 1;
}

int co_answer(lua_State* L, Wanted wanted) {
  lua_settop(L, 2);
  lua_pushcfunction(L, lua::fn<co_get>);
  lua_insert(L, 1);
  return lua::call<co_finish>(L, 2, 2, wanted);
}

int co_result(lua_State* L) { return co_answer(L, kResult); }
int co_error(lua_State* L) { return co_answer(L, kError); }

int try_set(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  lua_pushboolean(L, try_set_values(L, 1, 2, 3));
  return 1;
}

int set(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  if (!try_set_values(L, 1, 2, 3)) lua::raise(L, "promise has set result");
  return 0;
}

// set_result(value) and the like: the missing value or error is absent.
int set_result(lua_State* L) {
  lua_settop(L, 2);
  return set(L);
}
int try_set_result(lua_State* L) {
  lua_settop(L, 2);
  return try_set(L);
}
int set_error(lua_State* L) {
  lua_settop(L, 2);
  lua_pushnil(L);
  lua_insert(L, 2);
  return set(L);
}
int try_set_error(lua_State* L) {
  lua_settop(L, 2);
  lua_pushnil(L);
  lua_insert(L, 2);
  return try_set(L);
}

int ready(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushboolean(L, raw_flag(L, 1, "_ready"));
  return 1;
}

int create_promise(lua_State* L) {
  push_new_promise(L);
  return 1;
}

const luaL_Reg kPromiseMethods[] = {
    {"get", lua::fn<get>},
    {"co_result", lua::fn<co_result>},
    {"co_error", lua::fn<co_error>},
    {"co_get", lua::fn<co_get>},
    {"set", lua::fn<set>},
    {"try_set", lua::fn<try_set>},
    {"set_result", lua::fn<set_result>},
    {"try_set_result", lua::fn<try_set_result>},
    {"set_error", lua::fn<set_error>},
    {"try_set_error", lua::fn<try_set_error>},
    {"ready", lua::fn<ready>},
    {nullptr, nullptr},
};

// Joins. The operations of the join's own promise act on `_promise`.
template <lua_CFunction F>
int on_own_promise(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_raw(L, 1, "_promise");
  lua_replace(L, 1);
  return F(L);
}

// One promise's answer to its join. Upvalues: 1 the join, 2 the join's
// count of finished promises, 3 the length of the list.
int join_answer(lua_State* L) {
  lua_settop(L, 2);
  const int join = lua_upvalueindex(1);
  push_raw(L, join, "_promise");
  const int own = lua_gettop(L);
  if (raw_flag(L, own, "_ready")) return 0;
  const lua_Integer finished = lua_tointeger(L, lua_upvalueindex(2)) + 1;
  lua_pushinteger(L, finished);
  lua_replace(L, lua_upvalueindex(2));
  const bool all = finished >= lua_tointeger(L, lua_upvalueindex(3));
  push_raw(L, join, "_join_type");
  const char* type = lua_tostring(L, -1);
  bool settles = all;
  if (type && std::strcmp(type, "any_failed") == 0) {
    settles = all || !lua_isnil(L, 2);
  } else if (type && std::strcmp(type, "any_finish") == 0) {
    settles = true;
  }
  if (settles) try_set_values(L, own, 1, 2);
  return 0;
}

// _start(self, list, time-out)
int start_join(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  const lua_Integer n = lua_isnil(L, 2) ? 0 : luaL_len(L, 2);
  if (n == 0) {
    // Nothing can settle an empty join later: it settles now, with no
    // value and no error.
    push_raw(L, 1, "_promise");
    lua_pushnil(L);
    try_set_values(L, -2, -1, -1);
    return 0;
  }
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 0);
  lua_pushinteger(L, n);
  lua::push<join_answer>(L, 3);
  const int answer = lua_gettop(L);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_geti(L, 2, i);
    lua_getfield(L, -1, "get");
    lua_insert(L, -2);
    lua_pushvalue(L, 3);
    lua_pushvalue(L, answer);
    lua_call(L, 3, 0);
  }
  return 0;
}

int create_join(lua_State* L) {
  lua_settop(L, 3);
  lua_createtable(L, 0, 3);
  const int join = lua_gettop(L);
  if (lua_isnil(L, 2)) {
    lua_pushliteral(L, "any_failed");
  } else {
    lua_pushvalue(L, 2);
  }
  lua_setfield(L, join, "_join_type");
  push_new_promise(L);
  lua_setfield(L, join, "_promise");
  lua_pushvalue(L, 1);
  lua_setfield(L, join, "_promise_list");
  push_record_class(L, kJoinMeta, kJoinMethods);
  lua_setmetatable(L, -2);
  lua_pushcfunction(L, lua::fn<start_join>);
  lua_pushvalue(L, join);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 3);
  lua_call(L, 3, 0);
  return 1;
}

const luaL_Reg kJoinMethods[] = {
    {"get", lua::fn<on_own_promise<get>>},
    {"co_get", lua::fn<on_own_promise<co_get>>},
    {"_start", lua::fn<start_join>},
    {"ready", lua::fn<on_own_promise<ready>>},
    {nullptr, nullptr},
};

// Functions run as promises. The handler runs at the point of the error
// and sets the promise (upvalue 1) to the error as an exception.
int promise_handler(lua_State* L) {
  push_exception(L, 1, 1);
  lua_pushnil(L);
  try_set_values(L, lua_upvalueindex(1), -1, -2);
  lua_pop(L, 1);
  return 1;
}

// After the function: [handler, first result] or [handler, error].
int as_promise_finish(lua_State* L, int status, lua_KContext) {
  const int promise = lua_upvalueindex(1);
  if (status == LUA_OK || status == LUA_YIELD) {
    lua_pushnil(L);
    try_set_values(L, promise, -2, -1);
  } else if (!raw_flag(L, promise, "_ready")) {
    push_exception(L, -1, 0);
    lua_pushnil(L);
    try_set_values(L, promise, -1, -2);
  }
  return 0;
}

// The coroutine's body: (function, arguments...); upvalue: the promise.
int as_promise_body(lua_State* L) {
  if (lua_gettop(L) == 0) lua_pushnil(L);
  const int nargs = lua_gettop(L) - 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua::push<promise_handler>(L, 1);
  lua_insert(L, 1);
  return lua::pcall<as_promise_finish>(L, nargs, 1, 1, 0);
}

int as_promise(lua_State* L) {
  const int nargs = lua_gettop(L);
  push_new_promise(L);
  const int promise = lua_gettop(L);
  luaL_checkstack(L, nargs + 2, "too many arguments");
  lua_pushvalue(L, promise);
  lua::push<as_promise_body>(L, 1);
  for (int i = 1; i <= nargs; ++i) lua_pushvalue(L, i);
  start_coroutine(L, nargs);
  return 1;
}

}  // namespace

int open_promise(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  state.load(L, module_names::event_deque);
  state.load(L, module_names::exception);
  lua_createtable(L, 0, 3);
  const unsigned places = kBase | kCoroutine;
  export_function(L, -1, "promise", lua::fn<create_promise>, "promise", places);
  export_function(L, -1, "multi_promise", lua::fn<create_join>, "multi_promise", places);
  export_function(L, -1, "as_promise", lua::fn<as_promise>, "as_promise", places);
  return 1;
}

}  // namespace framework
