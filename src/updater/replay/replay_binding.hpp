// Module "base.replay": downloads a replay archive, unpacks it into the
// folder the host plays replays from and has the host start playing it.
#pragma once

#include "lua/api.hpp"

namespace updater {

int open_replay(lua_State* L);

}  // namespace updater
