#pragma once

#include "lua/api.hpp"

namespace updater {

// Module "base.progress": {ProgressBind, DefaultProgressBind}, the classes
// of progress bindings, and the hidden overlay they share, made when the
// module first loads in a state.
int open_progress(lua_State* L);

// The show operation the update task gives the default binding it makes
// (self, show, reason, startup): as every binding's show, and when showing
// the loading icon shows unless the update belongs to the startup flow.
int task_bind_show(lua_State* L);

// Pushes the bind interface of the state's progress overlay, loading the
// module first when it is not loaded yet.
void push_progress_overlay(lua_State* L);

}  // namespace updater
