// A record's events live in its own field `_events`: event name to the list
// of triggers, oldest first. Notification and dispatch go from the newest
// down over the length taken at the start, each handler under the guard of
// `base.error`; a handler may suspend its coroutine, and the walk goes on
// when it is resumed.
#include "framework/event/event_binding.hpp"

#include "framework/base_table.hpp"
#include "framework/guard/guarded_table.hpp"
#include "framework/trigger/trigger_binding.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

// Pushes record._events[name] (both read raw) and returns true, or pushes
// nothing and returns false.
bool push_list(lua_State* L, int record, int name) {
  if (!lua_istable(L, record)) return false;
  lua_pushliteral(L, "_events");
  if (lua_rawget(L, record) == LUA_TTABLE) {
    lua_pushvalue(L, name);
    if (lua_rawget(L, -2) == LUA_TTABLE) {
      lua_remove(L, -2);
      return true;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return false;
}

// The stack of a walk over the handlers: 1 the number n of values,
// 2 record, 3 name, 4..3+n the values, then the list and the message
// handler. The context of a call is the position being asked.
struct Walk {
  int values;
  int list() const { return values + 4; }
  int handler() const { return values + 5; }
};

Walk walk_of(lua_State* L) { return {static_cast<int>(lua_tointeger(L, 1))}; }

// Sets up the walk; returns the list's length (0: nothing to walk).
lua_Integer begin_walk(lua_State* L) {
  if (lua_gettop(L) < 2) lua_settop(L, 2);
  const int values = lua_gettop(L) - 2;
  if (!push_list(L, 1, 2)) return 0;
  push_error_handler(L);
  lua_pushinteger(L, values);
  lua_insert(L, 1);
  return static_cast<lua_Integer>(lua_rawlen(L, walk_of(L).list()));
}

// Calls the trigger at `position` with the values, protected.
int ask(lua_State* L, const Walk& w, lua_Integer position, int nresults, lua_KFunction k) {
  luaL_checkstack(L, w.values + 1, "too many event values");
  lua_rawgeti(L, w.list(), position);
  for (int i = 0; i < w.values; ++i) lua_pushvalue(L, 4 + i);
  return lua_pcallk(L, w.values, nresults, w.handler(), static_cast<lua_KContext>(position), k);
}

int notify_k(lua_State* L, int status, lua_KContext position);

// Calls every handler from `position` down; a failure is reported by the
// message handler and the walk goes on.
int notify_from(lua_State* L, lua_Integer position) {
  const Walk w = walk_of(L);
  for (; position >= 1; --position) {
    const int status = ask(L, w, position, 0, &lua::continuation<notify_k>);
    log_unhandled(L, status);
    lua_settop(L, w.handler());
  }
  return 0;
}

int notify_k(lua_State* L, int status, lua_KContext position) {
  const Walk w = walk_of(L);
  log_unhandled(L, status);
  lua_settop(L, w.handler());
  return notify_from(L, static_cast<lua_Integer>(position) - 1);
}

// After a dispatch's handler: the number of results that answer (1 or 2),
// or 0 when it raised or gave nil or nothing first.
int answer(lua_State* L, const Walk& w, int status) {
  log_unhandled(L, status);
  if (status != LUA_OK && status != LUA_YIELD) return 0;
  const int results = lua_gettop(L) - w.handler();
  if (results < 1 || lua_isnil(L, w.handler() + 1)) return 0;
  return results < 2 ? results : 2;
}

int dispatch_k(lua_State* L, int status, lua_KContext position);

int dispatch_from(lua_State* L, lua_Integer position) {
  const Walk w = walk_of(L);
  for (; position >= 1; --position) {
    const int status = ask(L, w, position, LUA_MULTRET, &lua::continuation<dispatch_k>);
    if (const int n = answer(L, w, status)) {
      lua_settop(L, w.handler() + n);
      return n;
    }
    lua_settop(L, w.handler());
  }
  return 0;
}

int dispatch_k(lua_State* L, int status, lua_KContext position) {
  const Walk w = walk_of(L);
  if (const int n = answer(L, w, status)) {
    lua_settop(L, w.handler() + n);
    return n;
  }
  lua_settop(L, w.handler());
  return dispatch_from(L, static_cast<lua_Integer>(position) - 1);
}

// The handler a broadcast filter registers. Upvalues: 1 the name, 2 the
// handler. Called as (trigger, broadcast name, values...).
int broadcast_filter(lua_State* L) {
  if (lua_gettop(L) < 2 || !lua_rawequal(L, 2, lua_upvalueindex(1))) return 0;
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_replace(L, 2);
  return lua::call<lua::no_results>(L, lua_gettop(L) - 2, 0, 0);
}

}  // namespace

// game:broadcast (name, handler) -> the trigger of the "广播" handler.
int events::game_broadcast(lua_State* L) {
  lua_settop(L, 3);
  lua_pushcfunction(L, lua::fn<events::event_register>);
  lua_pushvalue(L, 1);
  lua_pushstring(L, "广播");
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua::push<broadcast_filter>(L, 2);
  lua_call(L, 3, 1);
  return 1;
}

namespace {

const luaL_Reg kFunctions[] = {
    {"event_register", lua::fn<events::event_register>},
    {"event_notify", lua::fn<events::event_notify>},
    {"event_dispatch", lua::fn<events::event_dispatch>},
    {nullptr, nullptr},
};

// The facade's methods take the facade as their record (game:event(...)).
const luaL_Reg kFacadeMethods[] = {
    {"event", lua::fn<events::event_register>},
    {"event_notify", lua::fn<events::event_notify>},
    {"event_dispatch", lua::fn<events::event_dispatch>},
    {"broadcast", lua::fn<events::game_broadcast>},
    {nullptr, nullptr},
};

}  // namespace

namespace events {

int event_register(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  lua_pushliteral(L, "_events");
  if (lua_rawget(L, 1) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushliteral(L, "_events");
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
  }
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_replace(L, 1);  // list, name, handler, _events
  lua_remove(L, 2);
  lua_settop(L, 2);
  return triggers::make(L);
}

int event_notify(lua_State* L) {
  const lua_Integer length = begin_walk(L);
  if (length == 0) return 0;
  return notify_from(L, length);
}

int event_dispatch(lua_State* L) {
  const lua_Integer length = begin_walk(L);
  if (length == 0) return 0;
  return dispatch_from(L, length);
}

namespace {

// Calls `registration` (facade, name, the handler on top, popped).
void register_on_facade(lua_State* L, lua_CFunction registration, const char* name) {
  const int handler = lua_gettop(L);
  lua_pushcfunction(L, registration);
  push_game_facade(L);
  lua_pushstring(L, name);
  lua_pushvalue(L, handler);
  lua_call(L, 3, 0);
  lua_pop(L, 1);
}

}  // namespace

void on_game_event(lua_State* L, const char* name) {
  register_on_facade(L, lua::fn<event_register>, name);
}

void on_broadcast(lua_State* L, const char* name) {
  register_on_facade(L, lua::fn<game_broadcast>, name);
}

}  // namespace events

int open_event(lua_State* L) {
  push_base(L);
  lua::set_functions(L, kFunctions);
  push_game_facade(L);
  lua::set_functions(L, kFacadeMethods);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace framework
