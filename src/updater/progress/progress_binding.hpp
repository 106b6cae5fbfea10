#pragma once

#include "lua/api.hpp"

namespace updater {

// Module "base.progress": {ProgressBind, DefaultProgressBind}, the classes
// of progress bindings, and the hidden overlay they share, made when the
// module first loads in a state.
int open_progress(lua_State* L);

}  // namespace updater
