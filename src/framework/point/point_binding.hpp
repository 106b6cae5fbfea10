// Points of the world: x, y and a height at positions 1 to 3 of a record
// whose class is shared by every point of the state.
#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.point": sets `point` of `base`, the point constructor.
int open_point(lua_State* L);
// (record) -> its positions 1 and 2: x and y of a point or a position.
int get_xy(lua_State* L);
// Pushes a new point.
void push_point(lua_State* L, double x, double y, double z);
}  // namespace framework
