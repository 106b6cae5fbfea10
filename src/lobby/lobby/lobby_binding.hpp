#pragma once
#include "lua/api.hpp"
namespace lobby {
// Module "base.lobby": the table `Lobby` over the host's lobby client, and
// the host's callbacks in the global table `lobby_events`. The state enrols
// with the lobby client when the module first loads.
int open_lobby(lua_State* L);

// The wrapper's functions, for native callers of other modules (push and
// call them once the module is loaded):
// register_event(name, handler) -> the handle of the handler (its `remove`
// ends it).
int register_event(lua_State* L);
// send_luastate_broadcast(key, data): the state message to every state.
int send_luastate_broadcast(lua_State* L);
// apply_token(reason) -> true, token, host, port | false, "timeout" |
// nothing, error code: the publish service's upload token, waiting in the
// running coroutine.
int request_upload_token(lua_State* L);
// cancel_reconnect(callback): the host gives up a pending rejoin; the
// callback receives its answer's code.
int cancel_reconnect(lua_State* L);
// Lobby:is_in_game(), with its log line: a map other than the lobby map is
// current.
bool in_game(lua_State* L);
}  // namespace lobby
