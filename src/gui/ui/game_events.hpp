// Game events on the game facade, as the GUI modules raise and follow them.
#pragma once

#include "lua/api.hpp"

namespace framework::ui {

// Raises the game event `name` with the `nargs` values on top (popped);
// each handler runs guarded.
void notify_game(lua_State* L, const char* name, int nargs);
// Registers the function on top (popped) as a handler of the game event
// `name`, for the life of the state.
void on_game_event(lua_State* L, const char* name);

}  // namespace framework::ui
