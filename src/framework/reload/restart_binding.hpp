// Module "reload": the script-root restart. After the startup packages were
// updated, `run` points the host at the update folder's scripts and has the
// host start the state over from there.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_restart(lua_State* L);

}  // namespace framework
