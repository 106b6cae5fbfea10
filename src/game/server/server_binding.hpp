// Module "base.server" (also "Res/script/common/base/server"): the map
// server's messages to the client. Sets `proto` of `base` (message type to
// handler) with the five built-in types, stores "on_ui_message" in
// `game_events`, and keeps the registry of client functions the map server
// may call ("s2c_rpc"). Included, so a hot reload loads it again: the new
// `proto` keeps the handlers other modules and scripts added to the old.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_server(lua_State* L);

// Pushes `proto` of `base` as it is now (nil when a script removed it).
void push_proto(lua_State* L);

}  // namespace game
