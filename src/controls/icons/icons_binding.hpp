// The icon module: icon ids to the image paths of their two layers.
#pragma once

#include "lua/api.hpp"

namespace controls::icons {

int open_icons(lua_State* L);

// Pushes the image path of the id at `id` for its primary (layer 1) or
// secondary (layer 2) layer.
void push_layer(lua_State* L, int id, int layer);

}  // namespace controls::icons
