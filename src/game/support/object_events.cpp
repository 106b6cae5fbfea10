/*
 * Sends one event to up to three targets in turn, a game object, its owner and the game facade, by
 * calling the event hub's notify function. The Lua-facing functions walk these stages with a
 * continuation, while the native raisers arrange the stack and make a plain call.
 */
#include "game/support/object_events.hpp"

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "lua/boundary.hpp"

namespace game {

namespace {

enum Stage : lua_KContext { kObject, kOwner, kFacade, kDone };

// Stack: 1 object, 2 name, 3.. values. The stage is the continuation's
// context, so a handler may suspend the coroutine.
int notify_from(lua_State* L, lua_KContext stage, bool owner);

template <bool Owner>
int notify_after(lua_State* L, int, lua_KContext stage) {
  return notify_from(L, stage + 1, Owner);
}

int notify_from(lua_State* L, lua_KContext stage, bool owner) {
  // The calls below ask for no results, so on re-entry through notify_after, with the next stage,
  // the stack again holds object, name and values and this count stays right.
  const int values = lua_gettop(L) - 2;
  for (; stage < kDone; ++stage) {
    if (stage == kOwner && !owner) continue;
    lua_pushcfunction(L, lua::fn<framework::events::event_notify>);
    if (stage == kObject) {
      lua_pushvalue(L, 1);
    } else if (stage == kOwner) {
      lua_pushliteral(L, "_owner");
      if (lua_rawget(L, 1) != LUA_TTABLE) {
        // A missing owner ends only this stage; the facade still gets the event.
        lua_pop(L, 2);
        continue;
      }
    } else {
      framework::push_game_facade(L);
    }
    luaL_checkstack(L, values + 1, "too many event values");
    for (int i = 2; i <= values + 2; ++i) lua_pushvalue(L, i);
    return owner ? lua::call<notify_after<true>>(L, values + 2, 0, stage)
                 : lua::call<notify_after<false>>(L, values + 2, 0, stage);
  }
  return 0;
}

template <bool Owner>
int notify(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // A missing name becomes nil, which keeps the value count from being -1.
  if (lua_gettop(L) < 2) lua_settop(L, 2);
  return notify_from(L, kObject, Owner);
}

}  // namespace

int notify_with_owner(lua_State* L) { return notify<true>(L); }
int notify_on_object(lua_State* L) { return notify<false>(L); }

void raise_on(lua_State* L, bool with_owner, int object, const char* name, int nargs) {
  object = lua_absindex(L, object);
  lua_pushcfunction(L, with_owner ? lua::fn<notify_with_owner> : lua::fn<notify_on_object>);
  lua_pushvalue(L, object);
  lua_pushstring(L, name);
  // Moves function, object and name below the values: with two values, a b f o n becomes f o n a
  // b.
  lua_rotate(L, -3 - nargs, 3);
  // lua_call takes no continuation, so a handler cannot yield through this call.
  lua_call(L, nargs + 2, 0);
}

void raise_on_facade(lua_State* L, const char* name, int nargs) {
  lua_pushcfunction(L, lua::fn<framework::events::event_notify>);
  framework::push_game_facade(L);
  lua_pushstring(L, name);
  lua_rotate(L, -3 - nargs, 3);
  lua_call(L, nargs + 2, 0);
}

}  // namespace game
