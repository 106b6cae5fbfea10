// Module "base.ui.auto_scale": `auto_scale` of `ui`, the global scale the
// host is given and "画面-分辨率缩放变化" announces.
#pragma once

#include "lua/api.hpp"

namespace framework {

// Leaves the module's record on the stack.
int open_auto_scale(lua_State* L);

namespace scale {
// The scale while enabled, 1 while disabled.
double current(lua_State* L);
// What set_reference_resolution does: the reference resolution, automatic
// scaling on, the scale recomputed from the screen at once.
void set_reference(lua_State* L, double width, double height);
}  // namespace scale

}  // namespace framework
