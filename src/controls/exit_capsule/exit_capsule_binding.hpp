// Module "Res/appui/ui/script/components/exit_capsule": the exit capsule's
// component type (declared as "exit_capsule", type "cui_exit_capsule").
#pragma once

#include "lua/api.hpp"

namespace controls {

// Gives the component's type handle, declared once per state.
int open_exit_capsule(lua_State* L);

}  // namespace controls
