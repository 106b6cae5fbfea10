// Screen positions: x and y at positions 1 and 2 of a record whose class
// is shared by every position of the state.
#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.position": sets `position` of `base`, the position constructor.
int open_position(lua_State* L);
// Pushes a new position.
void push_position(lua_State* L, double x, double y);
}  // namespace framework
