#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/Zorrim": the portal page's sensitive-word
// check, logout and rewarded advertisements. Page answers arrive through
// `on_event` of `web` of `base`.
int open_portal(lua_State* L);
}  // namespace framework
