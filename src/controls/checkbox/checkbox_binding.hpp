#pragma once

#include "lua/api.hpp"

namespace controls {

// `checkbox`: an 18 x 18 box of four images that toggles on click.
int open_checkbox(lua_State* L);

}  // namespace controls
