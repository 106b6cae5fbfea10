#include "framework/game/game_binding.hpp"

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/game/facade.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

using namespace game;

constexpr const luaL_Reg* kMethodLists[] = {kMethods, kSearchMethods, kBroadcastMethods,
                                            kMapServerMethods};
constexpr const luaL_Reg* kCallbackLists[] = {kHostCallbacks, kInputCallbacks,
                                              kBroadcastCallbacks, kReplayCallbacks};

// game:event(name, handler) for one of the facade's own handlers.
void listen(lua_State* L, int game, const char* name, lua_CFunction handler) {
  lua_pushcfunction(L, lua::fn<events::event_register>);
  lua_pushvalue(L, game);
  lua_pushstring(L, name);
  lua_pushcfunction(L, handler);
  lua_call(L, 3, 0);
}

}  // namespace

int open_game(lua_State* L) {
  facade(L).game_state = host::ScriptState::of(L).info().kind == host::StateKind::game;
  push_game_facade(L);
  const int game = lua_gettop(L);
  for (const luaL_Reg* methods : kMethodLists) lua::set_functions(L, methods);

  // Stored one by one, so the guarded table wraps each new name.
  push_game_events(L);
  const int callbacks = lua_gettop(L);
  for (const luaL_Reg* list : kCallbackLists) {
    for (const luaL_Reg* entry = list; entry->name; ++entry) {
      lua_pushcfunction(L, entry->func);
      lua_setfield(L, callbacks, entry->name);
    }
  }
  lua_pop(L, 1);

  // The module runs again on every reload; the facade keeps its handlers.
  if (!facade(L).listening) {
    listen(L, game, "输入框-获得焦点", lua::fn<on_focus_gained>);
    listen(L, game, "输入框-失去焦点", lua::fn<on_focus_lost>);
    facade(L).listening = true;
  }
  lua_settop(L, game);
  return 1;
}

}  // namespace framework
