#pragma once

#include "lua/api.hpp"

namespace updater {

// Module "update.core.replace_update_url": the list of the two address
// rewriters, the internal mirror's (`replace_local_url`, nothing outside
// the internal environments) and the CDN's (`replace_url`, which remembers
// every address it was given for the life of the state).
int open_replace_update_url(lua_State* L);

}  // namespace updater
