// `gui` of `ui`, the counting proxy to the host's control functions.
#pragma once

#include <string_view>
#include <vector>

#include "host/controls.hpp"

#include "lua/api.hpp"

namespace framework::ui {

// __index of `gui`: makes (once) the forwarding function of a name.
int gui_index(lua_State* L);

// Host calls through the proxy, counted: a property write of the control
// `id` with the value at `value`; a visibility change (only for created
// controls, and-ed with the control's own `_visible`).
void host_set(lua_State* L, std::string_view id, std::string_view property, int value);
void host_show(lua_State* L, std::string_view id, bool visible);
// Any other control function of the host, by name, with the control id first.
std::vector<host::ControlValue> host_call(lua_State* L, std::string_view name, std::string_view id,
                                          std::vector<host::ControlValue> args);

}  // namespace framework::ui
