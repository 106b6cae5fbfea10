// The host's file library, the global `io` of every script state (Lua's
// standard io library is not opened). Its operations go to the host's file
// service; the game-state sandbox later confines them in game states.
#pragma once

#include "lua/api.hpp"

namespace host {

// Sets the global `io` and its entry in the table of loaded modules.
void install_file_library(lua_State* L);

}  // namespace host
