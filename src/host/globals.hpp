// The globals the host gives every script state: `print` to the host's
// print output, the levelled logger `log`, and `include`.
#pragma once

#include "lua/api.hpp"

namespace host {

void install_host_globals(lua_State* L);

}  // namespace host
