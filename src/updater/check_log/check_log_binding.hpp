// Module "base.check_log": the log housekeeping. The host removes expired
// logs; crash dumps, when there are any, are uploaded with the logs and
// removed once the upload succeeded.
#pragma once

#include "lua/api.hpp"

namespace updater {

int open_check_log(lua_State* L);

}  // namespace updater
