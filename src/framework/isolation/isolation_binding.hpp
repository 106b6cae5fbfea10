// Module "isolation": the game-state sandbox, the last step of the common
// entry. Every state that loads it gets the map's user-data folder; a game
// state's file operations are confined to that folder, code loads from text
// only, and what reaches the operating system, the interpreter's internals
// or files elsewhere is taken away. What other modules took before it loaded
// stays as it was.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_isolation(lua_State* L);

}  // namespace framework
