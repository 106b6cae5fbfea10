// What the launcher sets up for test runs and the host beside the road to
// the lobby map: the broadcast "保存账号", which stores nothing; the
// low-frame-rate report's loop; and the global `merge_table` that the host
// calls to merge MessagePack texts.
#pragma once

#include "lua/api.hpp"

namespace startup::test_hooks {

// "保存账号" (user name, password): received, stored nowhere, logged never.
void register_save_account(lua_State* L);

// A loop of 100 ms for the life of the state, when the host offers profile
// reports: "low_fps" while a game runs below 20 frames a second, at most
// once a minute and not in its first 30 s.
void start_frame_rate_loop(lua_State* L);

// The global `merge_table` (old text, new text) -> success, text.
void install_merge_table(lua_State* L);

// The state message "test_start_game" of an automated test: the start with
// `game` "Drovask", else the touch text; "test_start_matching" 3000 ms
// later.
void register_test_start(lua_State* L);

// The developer hooks: `replay_url` (the update folder's resource path,
// then the replay played), `res_server` (the resource path alone) and the
// connection to the game host 50 ms after load for connect-host moment 1.
void start_developer_hooks(lua_State* L);

}  // namespace startup::test_hooks
