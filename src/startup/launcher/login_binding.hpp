// The launcher's login flow: the agreement's tick box and the two login
// buttons, the replies of the lobby event "登录" (the `kcp` strategy, the
// first successful reply that unlocks the update, a later successful reply
// that settles the user's login), the login choice after the update, the
// logout a map asks for and a login of the same account elsewhere.
#pragma once

#include "lua/api.hpp"

namespace startup::login {

// Stores the callbacks of the tick box and the login buttons.
void store_callbacks(lua_State* L);
// The state message "back_to_startup".
void register_logout_request(lua_State* L);
// The lobby events "登录" and "异地登录".
void register_lobby_handlers(lua_State* L);
// The broadcast "登录entrance".
void register_login_request(lua_State* L);

// The login choice, which the end of the package update calls: a saved
// choice settles the login at once; otherwise the login buttons are shown
// (hidden with `editor_server_debug`).
void login_choice(lua_State* L);

}  // namespace startup::login
