/*
 * Calls the notify and register operations on the base table's `game` field, sliding the function
 * and its two leading arguments under values the caller already pushed.
 */
#include "gui/ui/game_events.hpp"

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "lua/boundary.hpp"

namespace framework::ui {

namespace {

// Pushes (operation, game facade, name) below the `nargs` values on top.
void push_call(lua_State* L, lua_CFunction operation, const char* name, int nargs) {
  // Taken before anything is pushed: with 2 values and a top of 5, `first` is 4, and the rotation
  // leaves the values at 7 and 8.
  const int first = lua_gettop(L) - nargs + 1;
  lua_pushcfunction(L, operation);
  push_base(L);
  lua_getfield(L, -1, "game");
  lua_remove(L, -2);
  lua_pushstring(L, name);
  lua_rotate(L, first, 3);
}

}  // namespace

void notify_game(lua_State* L, const char* name, int nargs) {
  push_call(L, lua::fn<events::event_notify>, name, nargs);
  // The 2 counts the facade and the name.
  lua_call(L, nargs + 2, 0);
}

void on_game_event(lua_State* L, const char* name) {
  push_call(L, lua::fn<events::event_register>, name, 1);
  lua_call(L, 3, 0);
}

}  // namespace framework::ui
