// A waiting container holds `_elem_deque`, the stored elements, and
// `_callback_queue`, the waiting readers oldest first. A reader whose
// time-out has passed is blanked (false) in place; positions of the reader
// queue are never reused, so a late time-out never blanks another reader.
#include "framework/event_deque/event_deque_binding.hpp"

#include "framework/base_table.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/deque/deque_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/publish.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

constexpr const char* kEventDequeMeta = "framework.event_deque";
constexpr const char* kEventQueueMeta = "framework.event_queue";

// Pushes the field of the waiting container at `container`.
void push_elements(lua_State* L, int container) {
  lua_getfield(L, container, "_elem_deque");
}
void push_readers(lua_State* L, int container) {
  lua_getfield(L, container, "_callback_queue");
}

int length(lua_State* L);

void push_new(lua_State* L, const char* key, const luaL_Reg* methods) {
  lua_createtable(L, 0, 2);
  push_new_deque(L);
  lua_setfield(L, -2, "_elem_deque");
  push_new_queue(L);
  lua_setfield(L, -2, "_callback_queue");
  push_record_class(L, key, methods, nullptr, lua::fn<length>);
  lua_setmetatable(L, -2);
}

// Offers the value on top to the waiting readers; when none is live, it is
// stored at that end. Pops the value.
void offer(lua_State* L, int container, End end) {
  const int value = lua_gettop(L);
  push_readers(L, container);
  const int readers = value + 1;
  while (deque_take(L, readers, End::front)) {
    if (!lua_isfunction(L, -1)) {  // a blank: that reader timed out
      lua_pop(L, 1);
      continue;
    }
    lua_pushvalue(L, value);
    lua_pushnil(L);
    lua_call(L, 2, 0);
    lua_settop(L, value - 1);
    return;
  }
  lua_pop(L, 1);
  push_elements(L, container);
  lua_insert(L, -2);
  deque_push(L, -2, end);
  lua_pop(L, 1);
}

int push_end(lua_State* L, End end) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  offer(L, 1, end);
  return 0;
}

int push_back(lua_State* L) { return push_end(L, End::back); }
int push_front(lua_State* L) { return push_end(L, End::front); }

// Calls the callback at `callback`, if it is a function, with the two
// values on top; leaves those two values.
void answer(lua_State* L, int callback) {
  if (lua_isnoneornil(L, callback)) return;
  lua_pushvalue(L, callback);
  lua_pushvalue(L, -3);
  lua_pushvalue(L, -3);
  lua_call(L, 2, 0);
}

// pop(self, time-out, callback) at that end.
int pop_end(lua_State* L, End end) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  push_elements(L, 1);  // 4
  if (deque_take(L, 4, end)) {
    lua_pushnil(L);
    answer(L, 3);
    return 2;
  }
  lua_pushnil(L);
  if (deque_closed(L, 4)) {
    lua_pushliteral(L, "closed");
    answer(L, 3);
    return 2;
  }
  if (!lua_isnoneornil(L, 3)) event_queue_wait(L, 1, 2, 3);
  lua_pushliteral(L, "empty");
  return 2;
}

int pop_front(lua_State* L) { return pop_end(L, End::front); }
int pop_back(lua_State* L) { return pop_end(L, End::back); }

// The waiting function over a pop: [self, time-out] -> the pop's answer.
int co_pop_end(lua_State* L, lua_CFunction pop) {
  lua_settop(L, 2);
  lua_pushcfunction(L, pop);
  lua_insert(L, 1);
  return await_call(L);
}

int co_pop_front(lua_State* L) { return co_pop_end(L, lua::fn<pop_front>); }
int co_pop_back(lua_State* L) { return co_pop_end(L, lua::fn<pop_back>); }

// A reader callback of which only the first call counts. Upvalues: 1 the
// callback (nil once called).
int once(lua_State* L) {
  if (lua_isnil(L, lua_upvalueindex(1))) return 0;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushnil(L);
  lua_replace(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 0);
  return 0;
}

// The time-out of one reader. Upvalues: 1 the reader queue, 2 the reader's
// position in it, 3 the reader.
int time_out(lua_State* L) {
  const int readers = lua_upvalueindex(1);
  const lua_Integer position = lua_tointeger(L, lua_upvalueindex(2));
  const bool waiting = position > raw_integer(L, readers, "_front") &&
                       position < raw_integer(L, readers, "_back");
  if (waiting) {
    lua_pushboolean(L, 0);
    lua_rawseti(L, readers, position);
  }
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_pushnil(L);
  lua_pushliteral(L, "timeout");
  lua_call(L, 2, 0);
  return 0;
}

int answer_closed(lua_State* L) {
  lua_settop(L, 1);
  lua_pushnil(L);
  lua_pushliteral(L, "closed");
  lua_call(L, 2, 0);
  return 0;
}

int close(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  push_elements(L, 1);
  deque_close(L, 3, 2, End::front);
  lua_pop(L, 1);
  event_queue_close(L, 1);
  return 0;
}

int closed(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_elements(L, 1);
  lua_pushboolean(L, deque_closed(L, -1));
  return 1;
}

int length(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_elements(L, 1);
  lua_pushinteger(L, deque_length(L, -1));
  return 1;
}

const luaL_Reg kEventDequeMethods[] = {
    {"push_front", lua::fn<push_front>},     {"push_back", lua::fn<push_back>},
    {"pop_front", lua::fn<pop_front>},       {"pop_back", lua::fn<pop_back>},
    {"co_pop_back", lua::fn<co_pop_back>},   {"co_pop_front", lua::fn<co_pop_front>},
    {"close", lua::fn<close>},               {"closed", lua::fn<closed>},
    {"push", lua::fn<push_back>},            {"pop", lua::fn<pop_front>},
    {"co_pop", lua::fn<co_pop_front>},       {nullptr, nullptr},
};

const luaL_Reg kEventQueueMethods[] = {
    {"push", lua::fn<push_back>},   {"pop", lua::fn<pop_front>}, {"co_pop", lua::fn<co_pop_front>},
    {"close", lua::fn<close>},      {"closed", lua::fn<closed>}, {nullptr, nullptr},
};

int create_event_deque(lua_State* L) {
  push_new(L, kEventDequeMeta, kEventDequeMethods);
  return 1;
}

int create_event_queue(lua_State* L) {
  push_new(L, kEventQueueMeta, kEventQueueMethods);
  return 1;
}

}  // namespace

void push_new_event_queue(lua_State* L) { push_new(L, kEventQueueMeta, kEventQueueMethods); }

void event_queue_wait(lua_State* L, int container, int timeout, int callback) {
  container = lua_absindex(L, container);
  timeout = lua_absindex(L, timeout);
  callback = lua_absindex(L, callback);
  push_readers(L, container);
  const int readers = lua_gettop(L);
  lua_pushvalue(L, callback);
  lua::push<once>(L, 1);
  const int reader = lua_gettop(L);
  const lua_Integer position = raw_integer(L, readers, "_back");
  lua_pushvalue(L, reader);
  deque_push(L, readers, End::back);
  if (lua_toboolean(L, timeout)) {
    lua_pushcfunction(L, lua::fn<timers::wait>);
    lua_pushvalue(L, timeout);
    lua_pushvalue(L, readers);
    lua_pushinteger(L, position);
    lua_pushvalue(L, reader);
    lua::push<time_out>(L, 3);
    lua_call(L, 2, 0);
  }
  lua_settop(L, readers - 1);
}

void event_queue_close(lua_State* L, int container) {
  container = lua_absindex(L, container);
  push_readers(L, container);
  lua_pushcfunction(L, lua::fn<answer_closed>);
  deque_close(L, -2, -1, End::front);
  lua_pop(L, 2);
}

int open_event_deque(lua_State* L) {
  host::ScriptState::of(L).load(L, module_names::co);
  lua_createtable(L, 0, 2);
  export_function(L, -1, "create_event_deque", lua::fn<create_event_deque>, "event_deque", kBase);
  export_function(L, -1, "create_event_queue", lua::fn<create_event_queue>, "event_queue", kBase);
  return 1;
}

}  // namespace framework
