// `appui_tooltip` and the `appui_tip` it shows.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the tooltip's type handle.
int open_tooltip(lua_State* L);

}  // namespace controls
