// Module "base.game": the game facade's methods on `game` of `base`, and the
// host's game callbacks in `game_events`, each raised as a game event on
// the facade. In a game state the player's keys, mouse buttons and wheel
// also go to the map server.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_game(lua_State* L);

}  // namespace framework
