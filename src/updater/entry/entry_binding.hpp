#pragma once

#include "lua/api.hpp"

namespace updater {

// Module "update": the entry through which a state brings the startup
// packages and the packages it names up to date.
int open_update_entry(lua_State* L);

}  // namespace updater
