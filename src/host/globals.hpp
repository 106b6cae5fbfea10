// The globals the host gives every script state: `print` to the host's
// print output and the levelled logger `log`. (`include` and the other hot
// reload globals come with the module the host preloads into every state.)
#pragma once

#include "lua/api.hpp"

namespace host {

void install_host_globals(lua_State* L);

}  // namespace host
