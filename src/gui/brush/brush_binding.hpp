// Module "base.ui.brush": `brush` of `ui`. A brush is bound to one canvas
// control (a record holding its `id`); each of its operations calls the
// host's canvas function of the same name with the control id first.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_brush(lua_State* L);

}  // namespace framework
