// The theme module: the default theme, named themes, the current theme and
// the weakly held subscribers of theme changes.
#pragma once

#include "lua/api.hpp"

namespace controls::theme {

int open_themes(lua_State* L);

// Pushes the current theme (loading the module when needed).
void push_current(lua_State* L);
// Subscribes the function at `callback`; pushes the handle, whose `remove`
// ends the subscription and which keeps the callback alive.
void subscribe(lua_State* L, int callback);

}  // namespace controls::theme
