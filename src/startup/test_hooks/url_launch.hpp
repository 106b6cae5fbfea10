// The launch of a game from a URL: the game event "url启动游戏" reaches the
// global `on_url_launch_game` (trigger, game name). Once the lobby login is
// in, the score service's read-only query tells whether the game exists;
// only then is the running game left and the app reloaded with `game` and
// `url_launch` added. An unknown game, a failed or a timed-out query shows
// its message and the app keeps running.
#pragma once

#include "lua/api.hpp"

namespace startup::test_hooks {

// Sets the global `on_url_launch_game`, registers it for "url启动游戏" and
// enrols the state with the host's score service (its answers reach
// `score_events.on_read_only_scores`).
void install_url_launch(lua_State* L);

}  // namespace startup::test_hooks
