// The start in a WeChat or QQ mini-game: the mini-game host's user-info
// button laid over the start page's touch area at every entrance
// connection (its clicks reach the launcher's start touch), and the lobby
// client's quick start of the lobby map at a successful login, or, when an
// update is running, at its end. The button covers the control of the
// page's touch area (start_page::kTouchAreaName), read once the host
// reports its rectangle.
#pragma once

#include "lua/api.hpp"

namespace startup::mini_game {

// Frames the connection waits for the start page's controls, and then at
// most for the host to report the touch area's rectangle.
inline constexpr int kFramesBeforeButton = 2;
inline constexpr int kRectFrames = 60;

// Logs the environment and registers "连接到entrance" and "登录"; only in a
// mini-game.
void register_start_handlers(lua_State* L);

}  // namespace startup::mini_game
