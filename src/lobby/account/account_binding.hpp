// Module "base.account": the account record of the state and the logins
// sent through the lobby wrapper; in a game state the latest login learnt
// from the other states.
#pragma once

#include <string>

#include "lua/api.hpp"

namespace lobby {

int open_account(lua_State* L);

// The guest id of the state's account record (loading the module when it
// has not been loaded).
std::string account_guest_id(lua_State* L);
// For native callers once the module is loaded: whether a login succeeded
// in this state (`is_logined`), and `login` (a token or guest login).
bool logged_in(lua_State* L);
int send_login(lua_State* L);

}  // namespace lobby
