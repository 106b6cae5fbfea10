// The lobby platform of a headless process: one lobby client that every
// state of the process talks to. It answers the states only through the
// process's pump: what it answers at once is posted there, so no answer
// reaches a state before its request call has returned, and what it
// answers later (a delayed reply) waits in a step of its own, which counts
// the pump's milliseconds. Tests script it (failed logins, a dropped
// entrance, a lost or failing game host, delayed, dropped or repeated
// replies) and read what crossed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/lobby_client.hpp"
#include "host/pump.hpp"
#include "host/script_state.hpp"

namespace host {

class HeadlessLobby final : public LobbyClient {
 public:
  // A record as the host hands it over: MessagePack bytes (checked when
  // given), which a state receives unpacked.
  struct Packed {
    std::string bytes;
  };
  using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, Packed>;
  using Values = std::vector<Value>;

  // How the next reply of one callback travels: after `delay_ms` of the
  // clock, `copies` times (0 drops it).
  struct Fate {
    double delay_ms = 0;
    int copies = 1;
  };

  // One operation the states asked for, with the text forms of its values.
  struct Call {
    std::string name;
    std::vector<std::string> args;
  };

  struct Message {
    StateId from = 0;
    StateId to = 0;  // 0: every state
    std::string key;
    std::string bytes;
  };

  enum class Status { none, lobby_map, game, switching };

  // The pump must outlive the platform.
  explicit HeadlessLobby(Pump& pump);
  HeadlessLobby(const HeadlessLobby&) = delete;
  HeadlessLobby& operator=(const HeadlessLobby&) = delete;

  // ---- LobbyClient -------------------------------------------------------
  StateId attach(ScriptState& state) override;
  void detach(ScriptState& state) override;
  bool is_startup_state(StateId id) const override;
  bool offers(std::string_view operation) const override;

  void set_entrance_address(std::string_view address) override;
  void connect_entrance() override;
  void disconnect() override;
  bool entrance_connected() override;

  void set_guest_id(std::string_view guest_id) override;
  void set_game_flag(bool on) override;
  void token_login(std::int64_t token_type, std::string_view token) override;
  void guest_login() override;
  bool uses_store_login() override;
  bool store_login() override;
  void mini_game_login() override;
  void store_logout() override;
  bool is_guest() override;
  std::string user_id() override { return user_id_; }

  std::string lobby_map_name() override;
  void set_lobby_map_name(std::string_view name) override;
  bool in_game() override;
  bool in_lobby_map() override;
  bool switching() override;
  bool in_no_state() override;
  bool game_started() override;
  void reset() override;
  void start_game() override;
  void quick_start(std::string_view lobby_map) override;
  void leave_game() override;
  void return_to_lobby() override;

  void set_game_host_address(std::string_view address) override;
  void set_game_host_port(std::string_view port) override;
  void set_test_map(std::optional<std::string_view> map_name) override;
  void connect_game_host() override;
  bool has_old_game_connection() override;
  void check_network() override;
  void reset_network() override;

  RequestId can_reconnect(ScriptState& from) override;
  RequestId reconnect(ScriptState& from) override;
  RequestId cancel_reconnect(ScriptState& from) override;
  RequestId create_team(ScriptState& from, std::int64_t max_count,
                        std::string_view custom_data) override;
  RequestId leave_team(ScriptState& from) override;
  RequestId start_match(ScriptState& from, std::string_view params) override;
  RequestId cancel_match(ScriptState& from) override;
  RequestId team_invite(ScriptState& from, std::string_view user_id,
                        std::string_view custom_data) override;
  RequestId accept_invite(ScriptState& from, std::string_view from_user, bool agree) override;
  RequestId team_kick_user(ScriptState& from, std::string_view user_id) override;
  RequestId join_middle_game(ScriptState& from, std::string_view join_record) override;
  RequestId user_current_status(ScriptState& from) override;

  void send_state_message(ScriptState& from, std::string_view key,
                          std::string_view bytes) override;
  void send_state_message_to(ScriptState& from, StateId to, std::string_view key,
                             std::string_view bytes) override;
  RequestId request_upload_token(ScriptState& from, std::string_view package,
                                 std::string_view reason) override;

  // ---- the pump ----------------------------------------------------------
  // Whether a delayed answer is still waiting.
  bool waiting() const { return !later_.empty(); }

  // ---- scripting ---------------------------------------------------------
  // The values after the request id of every later reply through
  // `callback` (each reply has a default answer that succeeds).
  void answer(std::string_view callback, Values values);
  // The fate of the next reply through `callback` (a request's reply, or
  // "on_login_response" for the next login); fates queue up.
  void next_reply(std::string_view callback, Fate fate);
  // Logins answer with this code (0: they succeed).
  void set_login_error(std::int64_t code) { login_error_ = code; }
  // The next logins answer with these codes, one each in order, before
  // the code above applies again.
  void queue_login_codes(const std::vector<std::int64_t>& codes) {
    login_codes_.insert(login_codes_.end(), codes.begin(), codes.end());
  }
  // The next successful logins report these user ids, one each in order
  // (a text, a number or nothing alike), before the numbering applies again.
  void queue_user_ids(const Values& ids) { user_ids_.insert(user_ids_.end(), ids.begin(), ids.end()); }
  // Entrance connections fail with this code and message (0: they succeed).
  void set_entrance_error(std::int64_t code, std::string message);
  // Game-host connections fail (true) or succeed.
  void set_game_host_fails(bool fails) { game_host_fails_ = fails; }
  void set_status(Status status) { status_ = status; }
  // The lobby map's name as the client reports it, and whether the user is
  // logged in as a guest, set without a call of the states.
  void set_lobby_map(std::string name) { lobby_map_ = std::move(name); }
  void set_guest(bool guest) { guest_ = guest; }
  void set_game_started(bool started) { game_started_ = started; }
  void set_old_game_connection(bool held) { old_game_connection_ = held; }
  void set_store_login(bool uses) { uses_store_login_ = uses; }
  // The host lacks the operation of that script name from now on.
  void withhold(std::string_view operation) { withheld_.emplace(operation); }
  // The entrance connection drops; the game host's is lost or fails.
  void drop_entrance();
  void lose_game_host();
  void fail_game_host();
  // Any notification, to every state.
  void notify(std::string_view callback, Values values);
  // The host starts loading a map: "on_game_start" of `game_events` with
  // its name, in every state, as the host raises it.
  void load_map(std::string_view name);
  // The host's part once a joined game starts: after "on_start_game_notify"
  // it raises the loading of the game's map in the startup states
  // ("on_game_start", "on_game_loading" per stage, "on_game_started" of
  // `game_events`), and between the first two has the process make the
  // map's game state through the maker (nothing without one).
  using GameMaker = std::function<void(const std::string& map)>;
  void set_game_maker(GameMaker maker) { game_maker_ = std::move(maker); }
  // The stage keys with their percents, in the order the host reports them.
  static const std::vector<std::pair<std::string, double>>& loading_stages();
  // The entrance address last set, "" before any.
  const std::string& entrance_address() const { return entrance_address_; }

  // ---- what crossed ------------------------------------------------------
  const std::vector<Call>& calls() const { return calls_; }
  int count(std::string_view name) const;
  const std::vector<Message>& messages() const { return messages_; }
  // The id of an enrolled state, 0 for none.
  StateId id_of(const ScriptState& state) const;

 private:
  struct Pending {
    StateId to = 0;  // 0: every state
    std::string callback;
    Values values;
    double due = 0;  // on the platform's own count of milliseconds
    std::function<void()> action{};  // in place of a callback
  };

  void record(std::string name, std::vector<std::string> args = {});
  void queue(StateId to, std::string_view callback, Values values, double delay_ms = 0);
  RequestId reply(ScriptState& from, std::string_view callback);
  Values answer_of(std::string_view callback) const;
  // The scripted fate of the next reply through `callback`, taken.
  Fate next_fate(std::string_view callback);
  // The code the next login answers with.
  std::int64_t next_login_error();
  void login_outcome(std::int64_t login_way, std::string token, std::int64_t error);
  void carry(StateId from, StateId to, std::string_view key, std::string_view bytes);
  // The pump's step: the delayed answers due by now, in the order queued.
  void step(double ms);
  // Calls the answer's callback in its states (a state that ended is skipped).
  void hand(const Pending& pending);
  // The host's loading of a started game's map.
  void load_started(const std::string& map);

  std::vector<std::pair<StateId, ScriptState*>> states_;
  StateId next_state_ = 0;
  RequestId next_request_ = 0;
  double last_delay_ = 0;
  Pump& pump_;
  double elapsed_ = 0;          // milliseconds of the pump's runs
  std::vector<Pending> later_;  // delayed answers, in the order queued
  std::map<std::string, Values, std::less<>> answers_;
  std::map<std::string, std::deque<Fate>, std::less<>> fates_;
  std::set<std::string, std::less<>> withheld_;
  std::vector<Call> calls_;
  std::vector<Message> messages_;
  std::string lobby_map_ = "lobby";
  std::string entrance_address_;
  GameMaker game_maker_;
  std::int64_t login_error_ = 0;
  std::deque<std::int64_t> login_codes_;
  std::deque<Value> user_ids_;
  std::int64_t entrance_error_ = 0;
  std::string entrance_message_;
  std::int64_t logins_ = 0;
  bool entrance_connected_ = false;
  bool game_host_fails_ = false;
  bool old_game_connection_ = false;
  bool game_started_ = false;
  bool uses_store_login_ = false;
  bool guest_ = false;
  std::string user_id_ = "0";  // before any login
  Status status_ = Status::none;
  Pump::Registration timers_;  // last: it ends first
};

}  // namespace host
