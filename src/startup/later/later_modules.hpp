#pragma once
#include "lua/api.hpp"
namespace startup {
// The modules the launcher loads whose work is not built yet (the phone
// registration dialog): each gives an empty record, so the launcher's
// loading order already holds them in their places.
int open_not_built(lua_State* L);
}  // namespace startup
