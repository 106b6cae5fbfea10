#pragma once
#include "lua/api.hpp"
namespace startup {
// Module "entrance/init": the start of the startup state. Clears the
// shader cache, publishes `TO_START_GAME_MAP` and `TO_DOWNLOAD_LIST` from
// the app data, turns a phone to the orientation the game needs and, once
// the screen has turned, loads the launcher and the registration module.
int open_entrance_init(lua_State* L);
}  // namespace startup
