#pragma once

#include "lua/api.hpp"

namespace updater {

// Module "update.core.map_path": one record per state whose own keys are
// the install folders by package name; `name`, `set` and `save` come from
// its metatable, so no package name hides them and the file holds the
// entries alone.
int open_map_path(lua_State* L);

}  // namespace updater
