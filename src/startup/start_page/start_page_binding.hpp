#pragma once
#include "lua/api.hpp"
namespace startup {
// Module "entrance/main_ui": the start page. Loading it computes the
// screen mode, builds the page "启动页" from the page model and rebuilds
// it on every resolution change; gives {SetBind, GetBind, ProgressBind,
// CreateAndGetReconnectPanel}.
int open_start_page(lua_State* L);
}  // namespace startup
