// `gui` of `ui`, the counting proxy to the host's control functions.
#pragma once

#include <string_view>

#include "lua/api.hpp"

namespace framework::ui {

// __index of `gui`: makes (once) the forwarding function of a name.
int gui_index(lua_State* L);

// Host calls through the proxy, counted: a property write of the control
// `id` with the value at `value`; a visibility change (only for created
// controls, and-ed with the control's own `_visible`).
void host_set(lua_State* L, std::string_view id, std::string_view property, int value);
void host_show(lua_State* L, std::string_view id, bool visible);

}  // namespace framework::ui
