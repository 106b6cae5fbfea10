// The host's lobby client: the entrance connection and its logins, the
// lobby's state, quick start, the game-host connection and rejoin, teams and
// matching, messages between script states and the publish-token service.
//
// Outcomes come back later, through the process's pump (host/pump.hpp), as
// calls of the `lobby_events` callbacks of a state: notifications reach every enrolled state; the reply
// to a request (which returns its id at once) reaches the requesting state
// alone. Records (team data, match parameters, the join record) cross as
// MessagePack bytes of the host's codec.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class ScriptState;

using RequestId = std::int64_t;

// A state as the lobby client addresses it: the sender of a state message.
using StateId = std::int64_t;

class LobbyClient {
 public:
  virtual ~LobbyClient() = default;

  // A state enrols while it has the lobby wrapper; its id names it as a
  // sender and an addressee.
  virtual StateId attach(ScriptState& state) = 0;
  virtual void detach(ScriptState& state) = 0;
  // Whether the enrolled state of that id is the startup application's.
  virtual bool is_startup_state(StateId id) const = 0;

  // Whether this host offers the operation of that script name; some hosts
  // lack the optional ones (the lobby map's name and setter, the game
  // host's port, test maps, the store logout).
  virtual bool offers(std::string_view operation) const = 0;

  // The entrance: its address, the connection ("on_entrance_connected" or
  // "on_entrance_connect_error_catched"), dropping it.
  virtual void set_entrance_address(std::string_view address) = 0;
  virtual void connect_entrance() = 0;
  virtual void disconnect() = 0;
  virtual bool entrance_connected() = 0;

  // Logins; each outcome arrives as "on_login_response".
  virtual void set_guest_id(std::string_view guest_id) = 0;
  virtual void set_game_flag(bool on) = 0;
  virtual void token_login(std::int64_t token_type, std::string_view token) = 0;
  virtual void guest_login() = 0;
  // Whether the build logs in through a store's login kit.
  virtual bool uses_store_login() = 0;
  // Starts the store's login; false when the kit could not start it.
  virtual bool store_login() = 0;
  virtual void mini_game_login() = 0;
  virtual void store_logout() = 0;
  virtual bool is_guest() = 0;
  // The user id of the latest successful login, as text; what the host
  // reports before any login is its own.
  virtual std::string user_id() = 0;

  // The lobby map and the lobby client's state.
  virtual std::string lobby_map_name() = 0;
  virtual void set_lobby_map_name(std::string_view name) = 0;
  virtual bool in_game() = 0;
  virtual bool in_lobby_map() = 0;
  virtual bool switching() = 0;
  virtual bool in_no_state() = 0;
  // Whether the game being loaded has started (an optional operation,
  // "game_started").
  virtual bool game_started() = 0;
  virtual void reset() = 0;
  virtual void start_game() = 0;
  virtual void quick_start(std::string_view lobby_map) = 0;
  virtual void leave_game() = 0;
  virtual void return_to_lobby() = 0;

  // The game host.
  virtual void set_game_host_address(std::string_view address) = 0;
  virtual void set_game_host_port(std::string_view port) = 0;
  // No name (the console's "map" without one) is passed on as none.
  virtual void set_test_map(std::optional<std::string_view> map_name) = 0;
  virtual void connect_game_host() = 0;
  // Whether the previous game-host connection is still held.
  virtual bool has_old_game_connection() = 0;
  virtual void check_network() = 0;
  virtual void reset_network() = 0;

  // Requests; each reply names the id returned here.
  virtual RequestId can_reconnect(ScriptState& from) = 0;
  virtual RequestId reconnect(ScriptState& from) = 0;
  virtual RequestId cancel_reconnect(ScriptState& from) = 0;
  virtual RequestId create_team(ScriptState& from, std::int64_t max_count,
                                std::string_view custom_data) = 0;
  virtual RequestId leave_team(ScriptState& from) = 0;
  virtual RequestId start_match(ScriptState& from, std::string_view params) = 0;
  virtual RequestId cancel_match(ScriptState& from) = 0;
  virtual RequestId team_invite(ScriptState& from, std::string_view user_id,
                                std::string_view custom_data) = 0;
  virtual RequestId accept_invite(ScriptState& from, std::string_view from_user, bool agree) = 0;
  virtual RequestId team_kick_user(ScriptState& from, std::string_view user_id) = 0;
  virtual RequestId join_middle_game(ScriptState& from, std::string_view join_record) = 0;
  virtual RequestId user_current_status(ScriptState& from) = 0;

  // State messages: to every enrolled state, the sender's included, or to
  // one. Each arrives as "on_luastate_notify" (key, bytes, sender).
  virtual void send_state_message(ScriptState& from, std::string_view key,
                                  std::string_view bytes) = 0;
  virtual void send_state_message_to(ScriptState& from, StateId to, std::string_view key,
                                     std::string_view bytes) = 0;

  // The publish-token service: an upload token for a package. The answer
  // arrives as "on_upload_token_response" (id, "ok", token, host, port),
  // (id, "timeout") or (id, "error", code).
  virtual RequestId request_upload_token(ScriptState& from, std::string_view package,
                                         std::string_view reason) = 0;
};

}  // namespace host
