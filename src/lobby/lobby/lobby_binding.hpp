#pragma once
#include "lua/api.hpp"
namespace lobby {
// Module "base.lobby": the table `Lobby` over the host's lobby client, and
// the host's callbacks in the global table `lobby_events`. The state enrols
// with the lobby client when the module first loads.
int open_lobby(lua_State* L);
}  // namespace lobby
