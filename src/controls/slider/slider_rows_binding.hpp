// Two rows built around `appui_slider`: `appui_label_slider` (the slider
// and a label showing the value with two decimals) and `appui_icon_slider`
// (the slider between two small icons). Values flow from the row's props
// to the slider only.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The modules' values: the rows' type handles.
int open_label_slider(lua_State* L);
int open_icon_slider(lua_State* L);

}  // namespace controls
