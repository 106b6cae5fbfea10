#pragma once

#include "lua/api.hpp"

namespace controls {

// `appui_label_group`: a segmented row of items, kept selected like tabs
// ("keep_press") or pressed like momentary buttons.
int open_label_group(lua_State* L);

}  // namespace controls
