// The retained-template bridge of the immediate-mode facade.
#pragma once

#include "lua/api.hpp"

namespace imgui {

// Sets the bridge's members and `RMGUI` in the facade at `facade`, and
// registers its clean-up pass; once per state.
void install_bridge(lua_State* L, int facade);

}  // namespace imgui
