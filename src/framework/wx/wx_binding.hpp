#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.wx": sets `wx` of `base`, the mini-game bridge, and returns
// user info, the avatar address and payment.
int open_wx(lua_State* L);
// Calls the mini-game API `name` with the `nargs` values on top (popped)
// as a JSON array and pushes the elements of the array it answers with;
// returns how many.
int call_mini_game_api(lua_State* L, const char* name, int nargs);
// Registers the function on top (popped) as one more handler of the
// mini-game host's event `name`, as `base.wx.register` does; raises when
// the bridge has not loaded.
void register_mini_game_handler(lua_State* L, const char* name);
}  // namespace framework
