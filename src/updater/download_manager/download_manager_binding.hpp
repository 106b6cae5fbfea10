#pragma once

#include "lua/api.hpp"

namespace updater {

// Module "update.core.download_manager": the state's one download manager.
// Updates asked for are queued and run one at a time in request order; the
// package service is asked which versions it has and for the patches of
// the packages that are due.
int open_download_manager(lua_State* L);

}  // namespace updater
