// The scroll area `scroll_rect_component`, a declarative class: the host's
// scroll rect with a vertical strip along its right edge and a horizontal
// one along its bottom edge over the content. The strips follow the scroll
// rect's reports, fade in while the mouse is on the area or after a scroll
// (and out 500 ms after the last one), and a drag of a knob scrolls.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the class, declared once per state.
int open_scroll_rect(lua_State* L);

}  // namespace controls
