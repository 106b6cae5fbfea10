#pragma once

#include <string>
#include <vector>

#include "lua/api.hpp"

namespace startup {

// Module "entrance.wx_qq": {on_prepare_update}, the texture variants of a
// package list on every platform; in a WeChat or QQ mini-game it also
// registers the mini-game start (mini_game_start.hpp) when it loads.
int open_mini_game(lua_State* L);

namespace mini_game {
// The texture variants of the names, in their order, each logged.
std::vector<std::string> texture_variants(lua_State* L, const std::vector<std::string>& names);
}  // namespace mini_game

}  // namespace startup
