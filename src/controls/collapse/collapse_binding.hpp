// `appui_collapse`: a titled section whose body can be folded away.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the section's type handle.
int open_collapse(lua_State* L);

}  // namespace controls
