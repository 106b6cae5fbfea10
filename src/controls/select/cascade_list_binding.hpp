// `select_options_multi_layers`: the cascading check list of the
// multi-layer multi select, registered under the option list's component
// name (the registry keeps the two apart).
#pragma once

#include "lua/api.hpp"

namespace controls {

int open_cascade_list(lua_State* L);

}  // namespace controls
