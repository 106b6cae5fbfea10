// The launcher's entrance connection: the first connection at the next
// frame, the check that the address belongs to the running scripts'
// environment, the reconnects (one pending, 5000 ms unless asked
// otherwise, without a limit) and F8, which stops them for good.
#pragma once

#include "lua/api.hpp"

namespace startup::entrance {

// Connects to the entrance address at the next frame, unless `local_test`.
void connect_at_next_frame(lua_State* L);
// The lobby events "已连接", "断开连接" and "连接错误".
void register_lobby_handlers(lua_State* L);
// The broadcast "重连entrance" (delay in ms).
void register_reconnect_request(lua_State* L);
// The key F8.
void register_f8(lua_State* L);

}  // namespace startup::entrance
