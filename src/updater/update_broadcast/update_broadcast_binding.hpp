// Module "base.update": asks another state, by broadcast, to bring
// packages up to date ("update_map") or to remove them ("remove_map"), and
// matches the answers "update_map_finish" to the requests.
#pragma once

#include "lua/api.hpp"

namespace updater {

int open_update_broadcast(lua_State* L);

}  // namespace updater
