#pragma once

#include "lua/api.hpp"

namespace startup {

// The settings dialog's table of constants: pictures, proportions, the
// desktop window sizes, the phone tiers fitted to the device and the
// device's own size.
int open_settings_config(lua_State* L);

}  // namespace startup
