#pragma once

#include "lua/api.hpp"

namespace updater {

// Module "update.core.env": the update environment's name, one per state
// ("test" until it is set): get () -> name, set (name).
int open_env(lua_State* L);

}  // namespace updater
