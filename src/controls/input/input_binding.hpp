#pragma once

#include "lua/api.hpp"

namespace controls {

// `appui_input`: a host text field in a rounded field with an outline that
// shows focus and a tip state, a tip bubble, and change and commit events.
int open_input(lua_State* L);
// `appui_number_input`: an `appui_input` that takes and reports numbers.
int open_number_input(lua_State* L);

}  // namespace controls
