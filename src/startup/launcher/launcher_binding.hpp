#pragma once
#include "lua/api.hpp"
namespace startup {
// Module "entrance/main", the launcher: loading it sets up one start of
// the app in a fixed order of steps (its modules, the host's window and
// render settings, its globals and flags, the start page's first values,
// the handlers later steps run through).
int open_launcher(lua_State* L);
}  // namespace startup
