#pragma once
#include "lua/api.hpp"
namespace lobby {
// Module "Res/script/common/base/disconnect", the start-up's last member:
// loads the developer console, the confirm dialog, the lobby wrapper and
// the account record, and runs the state's disconnect and reconnect flows
// (lobby and game recoveries, login errors, the foreground and stuck-loading
// checks). The startup state's launcher answers the broadcasts it sends
// for an entrance reconnect and a login. Returns nothing.
int open_disconnect(lua_State* L);
}  // namespace lobby
