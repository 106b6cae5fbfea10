#pragma once

#include "lua/api.hpp"

namespace updater {

// Module "update.core.local_version": the version manager, one object per
// state (its field `table`, `global_client_suffix` and the methods path,
// load, save, get and set).
int open_local_version(lua_State* L);

}  // namespace updater
