// `appui_slider`: pick a number from a range by pressing and dragging along
// a horizontal track; with no handle, a progress bar.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the slider's type handle.
int open_slider(lua_State* L);

}  // namespace controls
