// Module "base.event": named game events on any record (`_events`), and the
// event methods of the game facade.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_event(lua_State* L);

// The module's functions, for native callers too (push and call them):
namespace events {

// (record, name, handler) -> the trigger holding the handler.
int event_register(lua_State* L);
// (record, name, values...): every handler, newest first, each guarded.
int event_notify(lua_State* L);
// (record, name, values...) -> the first two results of the newest handler
// whose first result is not nil.
int event_dispatch(lua_State* L);

// Registers the function on top (popped) as a handler of the game event
// `name` on the game facade, for the life of the state.
void on_game_event(lua_State* L, const char* name);

// Registers the function on top (popped) as a handler of the broadcast
// `name` (what game:broadcast does), for the life of the state.
void on_broadcast(lua_State* L, const char* name);

// game:broadcast (facade, name, handler) -> the trigger, for native callers.
int game_broadcast(lua_State* L);

}  // namespace events

}  // namespace framework
