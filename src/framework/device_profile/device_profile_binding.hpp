#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/device_profile": per host platform name, a
// record of the tiers it has ("Low", "Medium", "High", "Full"), each a
// matcher (renderer name) -> boolean.
int open_device_profile(lua_State* L);
}  // namespace framework
