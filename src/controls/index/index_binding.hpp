// The component library's index and package entry: "@appui" greets once
// per state and gives the index, which `appui` names inside the library.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The index: the library's modules by member, its controls under `ui`.
int open_index(lua_State* L);
// The package entry "@appui": writes the greeting and gives the index.
int open_entry(lua_State* L);

}  // namespace controls
