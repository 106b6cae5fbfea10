// What the game facade's files share: its per-state data, the game events
// it raises on itself and the messages it sends to the map server.
#pragma once

#include <string_view>

#include "framework/game/keyboard.hpp"
#include "host/services.hpp"
#include "lua/anchors.hpp"
#include "lua/api.hpp"

namespace framework::game {

// The facade's state, one per script state. Lua values it keeps (the
// selection, the winner, the hot-key cache) are held in anchor slots, 0
// while empty.
struct Facade {
  Keyboard keyboard;
  double loading_deadline_ms = 0;  // on the host's monotonic clock
  bool game_state = false;         // input goes to the map server
  lua::Anchors anchors;
  int selection = 0;
  int winner = 0;
  int hot_keys = 0;
  bool listening = false;  // the focus handlers are registered (once a state)
};

Facade& facade(lua_State* L);
const host::Services& services(lua_State* L);

// Holds the value at `index` in the facade's `slot` (nil empties it).
void hold(lua_State* L, int& slot, int index);
void push_held(lua_State* L, int slot);

// Raises `name` on the facade with the `count` values on top (popped).
void notify(lua_State* L, const char* name, int count);
// Raises `name` on the facade with the host callback's arguments first..last.
void notify_args(lua_State* L, const char* name, int first, int last);
// unit:event_notify(name, unit): on the unit, its owner, then the facade.
void notify_unit(lua_State* L, int unit, const char* name);

// A host callback that raises Event with its first Count arguments, unchanged.
template <const char* Event, int Count>
int raise_args(lua_State* L) {
  lua_settop(L, Count);
  notify_args(L, Event, 1, Count);
  return 0;
}

// Packs {type = type, args = the value at `args`} and hands it to the pipe.
void send_to_map_server(lua_State* L, std::string_view type, int args);
// In a game state: sends `type` {player_id = the local player's slot,
// `field` = the value at `value`}; nothing before the game objects load.
void forward_input(lua_State* L, const char* type, const char* field, int value);

// The facade's methods and host callbacks, by job; null-terminated lists.
extern const luaL_Reg kMethods[];             // facade_methods.cpp
extern const luaL_Reg kSearchMethods[];       // unit_search.cpp
extern const luaL_Reg kMapServerMethods[];    // map_server_messages.cpp
extern const luaL_Reg kBroadcastMethods[];    // broadcasts.cpp
extern const luaL_Reg kHostCallbacks[];       // host_callbacks.cpp
extern const luaL_Reg kInputCallbacks[];      // input_callbacks.cpp
extern const luaL_Reg kBroadcastCallbacks[];  // broadcasts.cpp
extern const luaL_Reg kReplayCallbacks[];     // replay.cpp

// Handlers of the input box's focus events: (trigger, box).
int on_focus_gained(lua_State* L);
int on_focus_lost(lua_State* L);

}  // namespace framework::game
