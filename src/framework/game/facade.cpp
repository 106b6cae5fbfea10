/*
 * Reaches the per-state facade data and the host services through the script state, keeps Lua
 * values in anchor slots, and raises events, with notify_args copying host arguments for notify to
 * consume.
 */
#include "framework/game/facade.hpp"

#include <algorithm>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework::game {

Facade& facade(lua_State* L) { return host::ScriptState::of(L).data<Facade>(); }
const host::Services& services(lua_State* L) { return host::ScriptState::of(L).services(); }

void hold(lua_State* L, int& slot, int index) { facade(L).anchors.set(L, slot, index); }

void push_held(lua_State* L, int slot) { facade(L).anchors.push(L, slot); }

void notify(lua_State* L, const char* name, int count) {
  const int first = lua_gettop(L) - count + 1;
  lua_pushcfunction(L, lua::fn<events::event_notify>);
  push_game_facade(L);
  lua_pushstring(L, name);
  // The callee and its first two arguments move below the values: v1, v2, function, facade, name
  // becomes function, facade, name, v1, v2.
  lua_rotate(L, first, 3);
  lua_call(L, count + 2, 0);
}

void notify_args(lua_State* L, const char* name, int first, int last) {
  for (int i = first; i <= last; ++i) lua_pushvalue(L, i);
  notify(L, name, std::max(0, last - first + 1));
}

void notify_unit(lua_State* L, int unit, const char* name) {
  // Made absolute because the pushes below shift relative indices.
  unit = lua_absindex(L, unit);
  lua_getfield(L, unit, "event_notify");
  lua_pushvalue(L, unit);
  lua_pushstring(L, name);
  lua_pushvalue(L, unit);
  lua_call(L, 3, 0);
}

}  // namespace framework::game
