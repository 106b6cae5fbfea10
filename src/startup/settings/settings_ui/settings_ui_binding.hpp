#pragma once

#include "lua/api.hpp"

namespace startup::settings {

// The settings dialog "设置": made hidden at the first load and kept for
// the state's life; gives its bind interface.
int open_settings_ui(lua_State* L);

}  // namespace startup::settings
