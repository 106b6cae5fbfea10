// get_round_corner_image(radius) -> the mask image path for a corner radius.
#pragma once

#include "lua/api.hpp"

namespace controls::masks {

int get_round_corner_image(lua_State* L);
// The module's value: the function itself.
int open_round_corner_image(lua_State* L);
// Pushes the mask image for the number at `index` (anything else counts as 0).
void push_mask_image(lua_State* L, int index);

}  // namespace controls::masks
