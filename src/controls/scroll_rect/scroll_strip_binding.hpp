// The scroll strip `scroll_rect_slider_component`, a declarative class: a
// themed track along one axis with a knob whose share of the track is the
// visible fraction of the content (scroll_knob) and which can be dragged.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the class, declared once per state.
int open_scroll_strip(lua_State* L);

}  // namespace controls
