#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/device_settings": `apply_renderer_default_settings`
// sets the host's render quality by the device profile of its renderer.
int open_device_settings(lua_State* L);
}  // namespace framework
