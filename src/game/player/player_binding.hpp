// Module "base.player" (also "Res/script/common/base/player"): one player
// object per slot of the map's player settings, made all together on the
// first lookup, with the host's player info, synced attributes, hero, team,
// connection state and events (on the player, then the game facade). Sets
// `player`, `each_player` and `local_player` of `base`; gives the player
// method table.
#pragma once

#include <vector>

#include "lua/api.hpp"

namespace game {

int open_player(lua_State* L);

// One slot of the map config's `player_setting`.
struct PlayerSetting {
  lua_Integer slot = 0;  // 0 and up
  bool computer = false;  // the source: "computer", else "user"
  lua_Integer team = 1;  // 1 and up
};

// The player settings in ascending slot order; raises for a setting that
// is not a whole slot of at least 0 with the source "user" or "computer"
// and a whole team number above 0. None without settings.
std::vector<PlayerSetting> player_settings(lua_State* L);

// Builds every player once (the first call; later calls do nothing).
void build_players(lua_State* L);

// Pushes the local user's player (`local_player` of `base`), or nil.
void push_local_player(lua_State* L);

// Pushes the player of `slot`, or nil; the first call builds every player.
void push_player(lua_State* L, lua_Integer slot);

}  // namespace game
