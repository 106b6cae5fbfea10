// Module "base.upload_log": packs the newest logs into one zip archive,
// uploads it to the log service and tells the caller the result.
#pragma once

#include "lua/api.hpp"

namespace updater {

int open_upload_log(lua_State* L);

// upload_log(prefix, completion, count) for native callers: the completion
// (absent or a function) gets the archive's name, the browse address and
// the result (0 when the upload succeeded).
int upload_log(lua_State* L);

}  // namespace updater
