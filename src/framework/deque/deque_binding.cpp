#include "framework/deque/deque_binding.hpp"

#include "framework/base_table.hpp"
#include "framework/guard/guarded_call.hpp"
#include "framework/support/publish.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

constexpr const char* kDequeMeta = "framework.deque";
constexpr const char* kQueueMeta = "framework.queue";

int length(lua_State* L);

void push_new(lua_State* L, const char* key, const luaL_Reg* methods) {
  lua_createtable(L, 0, 3);
  set_raw_integer(L, -1, "_front", 1);
  set_raw_integer(L, -1, "_back", 2);
  lua_pushliteral(L, "_closed");
  lua_pushboolean(L, 0);
  lua_rawset(L, -3);
  push_record_class(L, key, methods, nullptr, lua::fn<length>);
  lua_setmetatable(L, -2);
}

int push_back(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  deque_push(L, 1, End::back);
  return 0;
}

int push_front(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  deque_push(L, 1, End::front);
  return 0;
}

int pop_end(lua_State* L, End end) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (deque_take(L, 1, end)) {
    lua_pushnil(L);
    return 2;
  }
  lua_pushnil(L);
  if (deque_closed(L, 1)) {
    lua_pushliteral(L, "closed");
  } else {
    lua_pushliteral(L, "empty");
  }
  return 2;
}

int pop_back(lua_State* L) { return pop_end(L, End::back); }
int pop_front(lua_State* L) { return pop_end(L, End::front); }

int length(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushinteger(L, deque_length(L, 1));
  return 1;
}

int close_deque(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  deque_close(L, 1, 2, lua_toboolean(L, 3) ? End::back : End::front);
  return 0;
}

int close_queue(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  deque_close(L, 1, 2, End::front);
  return 0;
}

int closed(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushboolean(L, deque_closed(L, 1));
  return 1;
}

int back(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  deque_peek(L, 1, End::back);
  return 1;
}

int front(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  deque_peek(L, 1, End::front);
  return 1;
}

const luaL_Reg kDequeMethods[] = {
    {"push_back", lua::fn<push_back>}, {"push_front", lua::fn<push_front>},
    {"pop_back", lua::fn<pop_back>},   {"pop_front", lua::fn<pop_front>},
    {"close", lua::fn<close_deque>},   {"closed", lua::fn<closed>},
    {"back", lua::fn<back>},           {"front", lua::fn<front>},
    {"pop", lua::fn<pop_front>},       {"push", lua::fn<push_back>},
    {nullptr, nullptr},
};

const luaL_Reg kQueueMethods[] = {
    {"push", lua::fn<push_back>}, {"pop", lua::fn<pop_front>}, {"close", lua::fn<close_queue>},
    {"closed", lua::fn<closed>},  {"back", lua::fn<back>},     {"front", lua::fn<front>},
    {nullptr, nullptr},
};

int create_deque(lua_State* L) {
  push_new_deque(L);
  return 1;
}

int create_queue(lua_State* L) {
  push_new_queue(L);
  return 1;
}

}  // namespace

void push_new_deque(lua_State* L) { push_new(L, kDequeMeta, kDequeMethods); }
void push_new_queue(lua_State* L) { push_new(L, kQueueMeta, kQueueMethods); }

// The positions live in the record, where a script may write any integer:
// they step and subtract the way Lua's integers do, wrapping around.
lua_Integer plus(lua_Integer position, lua_Integer by) {
  return static_cast<lua_Integer>(static_cast<lua_Unsigned>(position) +
                                  static_cast<lua_Unsigned>(by));
}

lua_Integer span(lua_Integer back, lua_Integer front) {
  return static_cast<lua_Integer>(static_cast<lua_Unsigned>(back) -
                                  static_cast<lua_Unsigned>(front));
}

lua_Integer deque_length(lua_State* L, int container) {
  container = lua_absindex(L, container);
  return plus(span(raw_integer(L, container, "_back"), raw_integer(L, container, "_front")), -1);
}

bool deque_closed(lua_State* L, int container) { return raw_flag(L, container, "_closed"); }

void deque_push(lua_State* L, int container, End end) {
  container = lua_absindex(L, container);
  if (deque_closed(L, container)) lua::raise(L, "deque has closed");
  const char* field = end == End::back ? "_back" : "_front";
  const lua_Integer position = raw_integer(L, container, field);
  lua_rawseti(L, container, position);
  set_raw_integer(L, container, field, plus(position, end == End::back ? 1 : -1));
}

bool deque_take(lua_State* L, int container, End end) {
  container = lua_absindex(L, container);
  const lua_Integer front_at = raw_integer(L, container, "_front");
  const lua_Integer back_at = raw_integer(L, container, "_back");
  if (span(back_at, front_at) <= 1) return false;
  const lua_Integer position = end == End::back ? plus(back_at, -1) : plus(front_at, 1);
  lua_rawgeti(L, container, position);
  lua_pushnil(L);
  lua_rawseti(L, container, position);
  if (end == End::back) {
    set_raw_integer(L, container, "_back", position);
  } else {
    set_raw_integer(L, container, "_front", position);
  }
  return true;
}

void deque_peek(lua_State* L, int container, End end) {
  container = lua_absindex(L, container);
  const lua_Integer front_at = raw_integer(L, container, "_front");
  const lua_Integer back_at = raw_integer(L, container, "_back");
  if (span(back_at, front_at) <= 1) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, container, end == End::back ? plus(back_at, -1) : plus(front_at, 1));
}

void deque_close(lua_State* L, int container, int clean, End from) {
  container = lua_absindex(L, container);
  if (clean != 0) clean = lua_absindex(L, clean);
  lua_pushboolean(L, 1);
  set_raw(L, container, "_closed");
  if (clean == 0 || !lua_toboolean(L, clean)) return;
  const bool call = lua_isfunction(L, clean);
  while (deque_take(L, container, from)) {
    if (call && lua_toboolean(L, -1)) {
      lua_pushvalue(L, clean);
      lua_insert(L, -2);
      guarded_call(L, 1, Report::traceback);
    } else {
      lua_pop(L, 1);
    }
  }
}

int open_deque(lua_State* L) {
  lua_createtable(L, 0, 2);
  export_function(L, -1, "create_queue", lua::fn<create_queue>, "queue", kBase);
  export_function(L, -1, "create_deque", lua::fn<create_deque>, "deque", kBase);
  return 1;
}

}  // namespace framework
