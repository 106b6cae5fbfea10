// `gui` of `ui`, the counting proxy to the host's control functions.
#pragma once

#include "lua/api.hpp"

namespace framework::ui {

// __index of `gui`: makes (once) the forwarding function of a name.
int gui_index(lua_State* L);

}  // namespace framework::ui
