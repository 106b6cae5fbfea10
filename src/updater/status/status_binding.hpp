#pragma once

#include "lua/api.hpp"

namespace updater {

// Module "update.core.status": the constructor of status objects
// (`Common_Status`). An object holds only its current step, `step`; the
// steps (records of `text` and `weight`) and the methods init, next, desc,
// progress and finish are its class's, shared by all, and its length is
// the number of steps.
int open_status(lua_State* L);

}  // namespace updater
