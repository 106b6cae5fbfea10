// Waiting calls over the host's background file work, for the updater's
// coroutines. Each is a native function (enter it through lua::fn) that
// suspends the running coroutine until the host answers, then gives the
// answer; outside a coroutine it raises "cannot wrap coroutine by main
// thread!!!". They call the host's file library directly, so the sandbox's
// changes to the script-visible `io` do not reach them.
#pragma once

#include "lua/api.hpp"

namespace updater::host_calls {

// (archive, folder) -> code, message: unpacks, code 0 on success.
int unzip(lua_State* L);
// (old file, patch file, new file) -> code, message: the patch tool's
// answer, code 0 on success.
int apply_patch(lua_State* L);
// () -> code: the host's pending file writes made durable.
int serialize(lua_State* L);

}  // namespace updater::host_calls
