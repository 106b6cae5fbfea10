// What the lobby wrapper keeps per state, and what its parts (events,
// requests, state messages) share.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "host/lobby_client.hpp"
#include "host/logger.hpp"
#include "host/script_state.hpp"
#include "lobby/lobby/event_registry.hpp"
#include "lua/anchors.hpp"
#include "lua/api.hpp"

namespace lobby {

struct LobbyState {
  LobbyState() = default;
  LobbyState(const LobbyState&) = delete;
  LobbyState& operator=(const LobbyState&) = delete;
  // The state leaves the lobby client with its wrapper.
  ~LobbyState() {
    if (client && state) client->detach(*state);
  }

  lua::Anchors anchors;
  int record = 0;           // anchor of the table `Lobby`
  EventRegistry events;     // lobby events
  EventRegistry keys;       // state-message callbacks by key
  std::map<host::RequestId, int> pending;  // request id -> anchor of its callback
  std::map<lua_Integer, int> tokens;       // token request number -> anchor of its waiter
  lua_Integer token_count = 0;
  host::LobbyClient* client = nullptr;  // enrolled with, when the host has one
  host::ScriptState* state = nullptr;
  host::StateId id = 0;      // this state's id with the lobby client
  host::StateId sender = 0;  // of the state message being routed
  std::string vm_name;
  // The lobby status cache: the record (0: none), and the numbers of the
  // last refresh sent and of the one whose reply was applied.
  int status = 0;
  std::uint64_t status_sent = 0;
  std::uint64_t status_applied = 0;
};

inline LobbyState& lobby_state(lua_State* L) {
  return host::ScriptState::of(L).data<LobbyState>();
}

// The host's lobby client; raises when the host has none.
host::LobbyClient& client(lua_State* L);

// Pushes the table `Lobby`.
void push_record(lua_State* L);

// Logs `text`, then the text forms of the values at first..last, joined by tabs.
void log_values(lua_State* L, host::Level level, std::string_view text, int first = 1,
                int last = 0);

// The body of a native function whose stack is [event name, values...]:
// calls the event's handlers oldest first, unguarded, and returns nothing.
// Use it as the return expression.
int dispatch(lua_State* L);

// As `dispatch`, over the state-message callbacks: [key, data].
int route(lua_State* L);

// Appends the handler at `index` to the event's list; gives the slot.
std::size_t add_handler(lua_State* L, EventRegistry& registry, std::string_view name, int index,
                        bool once = false);

// Pushes the function `name` of a list of the wrapper's functions (for
// callers that must not reach a member a script replaced); raises when the
// list has none.
void push_function(lua_State* L, const luaL_Reg* list, std::string_view name);

// Registers the native handler for the lobby event, for the life of the
// state (the wrapper's own modules' handlers).
void add_native_handler(lua_State* L, std::string_view name, lua_CFunction handler);

// Requests, replies and the operations that do more than forward a call.
extern const luaL_Reg kRequestFunctions[];
extern const luaL_Reg* const kReplyCallbacks;
// State messages.
extern const luaL_Reg kMessageFunctions[];
extern const luaL_Reg kMessageCallbacks[];

// The wrapper's own state-message handlers, registered while it first
// loads: the router, then the upload-token handlers of its kind of state.
void register_message_handlers(lua_State* L);
void register_token_handlers(lua_State* L);

// The lobby status cache: `get_lobby_status_cache`, and its handlers,
// registered while the wrapper first loads (a game state also starts a
// refresh then).
extern const luaL_Reg kStatusFunctions[];
void register_status_handlers(lua_State* L);

}  // namespace lobby
