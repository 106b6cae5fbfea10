#pragma once

#include "lua/api.hpp"

namespace updater {

// Module "update.core.update_task": the class UpdateTask, the script-facing
// handle of one update over UpdateRun (update_run.hpp). Its records
// (the request, the rows, their patches) stay Lua tables.
int open_update_task(lua_State* L);

}  // namespace updater
