/*
 * Plays the lobby client's part by noting each operation, changing a few flags at once and
 * queueing the notifications that follow. Requests go through reply(), which joins a request id,
 * the scripted or default answer and the next scripted fate; logins take a similar path through
 * login_outcome(). Both end in queue(), which posts to the pump or parks the answer in `later_`
 * until step() finds it due. hand() then calls the Lua callbacks of the states still enrolled.
 * Flags can therefore change before the states hear of it.
 */
#include "host/headless/lobby_platform.hpp"

#include <algorithm>
#include <msgpack.hpp>
#include <stdexcept>

#include "host/msgpack_codec.hpp"

namespace host {

namespace {

// The length is given so that the text is exactly the one byte of MessagePack's empty map.
const std::string kEmptyMap("\x80", 1);

// The answer each reply gives unless a test scripted another: success.
HeadlessLobby::Values default_answer(std::string_view callback) {
  using Packed = HeadlessLobby::Packed;
  using V = HeadlessLobby::Values;
  // These lists leave out the request id, which reply() puts in front.
  if (callback == "on_can_reconnect_response") return V{std::int64_t{0}, false, std::string()};
  if (callback == "on_create_team_response") return V{std::int64_t{0}, std::int64_t{1}};
  if (callback == "on_team_invite_response") return V{std::int64_t{0}, true};
  if (callback == "on_accept_invite_response") {
    // Packed, so the state receives tables here and not the raw bytes.
    return V{std::int64_t{0}, Packed{kEmptyMap}, Packed{kEmptyMap}};
  }
  if (callback == "on_user_current_status_response") return V{Packed{kEmptyMap}};
  if (callback == "on_upload_token_response") {
    return V{std::string("ok"), std::string("upload-token"), std::string("publish.example"),
             std::int64_t{443}};
  }
  // A callback not named above answers with the single code 0.
  return V{std::int64_t{0}};
}

// Runs before values are stored or queued, so unreadable bytes fail in the scripting call and not
// later while a state is being called.
void check(const HeadlessLobby::Values& values) {
  for (const auto& value : values) {
    if (const auto* packed = std::get_if<HeadlessLobby::Packed>(&value)) {
      // Throws on bytes that are not one whole MessagePack value.
      msgpack::unpack(packed->bytes.data(), packed->bytes.size());
    }
  }
}

// Leaves one Lua value for each variant, nothing included (as nil), because hand() reports as many
// arguments as there are values.
void push(lua_State* L, const HeadlessLobby::Value& value) {
  std::visit(
      [L](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // Text goes with its length, so NUL bytes inside it survive; packed bytes, the last case,
        // are unpacked.
        if constexpr (std::is_same_v<T, std::monostate>) lua_pushnil(L);
        else if constexpr (std::is_same_v<T, bool>) lua_pushboolean(L, v);
        else if constexpr (std::is_same_v<T, std::int64_t>) lua_pushinteger(L, v);
        else if constexpr (std::is_same_v<T, double>) lua_pushnumber(L, v);
        else if constexpr (std::is_same_v<T, std::string>) lua_pushlstring(L, v.data(), v.size());
        else msgpack_codec::unpack(L, v.bytes);
      },
      value);
}

std::string text(std::string_view v) { return std::string(v); }

// The map a join record names (MessagePack bytes of a map with the text
// `map_name`), else `fallback`.
std::string joined_map(std::string_view record, const std::string& fallback) {
  // The record comes from a script and may hold anything: unreadable bytes, a value that is no map
  // and a map without the name all end in the fallback.
  try {
    const auto handle = msgpack::unpack(record.data(), record.size());
    const msgpack::object& object = handle.get();
    if (object.type != msgpack::type::MAP) return fallback;
    // A "map_name" whose value is not text is passed over, and the search goes on.
    for (const auto& [key, value] : object.via.map) {
      if (key.type == msgpack::type::STR && key.as<std::string>() == "map_name" &&
          value.type == msgpack::type::STR) {
        return value.as<std::string>();
      }
    }
  } catch (const std::exception&) {
  }
  return fallback;
}
// The text form of a plain value ("" for nothing and for packed bytes).
std::string value_text(const HeadlessLobby::Value& value) {
  // A bool gives "" as well. Doubles take the fixed form of std::to_string, so 1.5 becomes
  // "1.500000".
  if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
  if (const auto* t = std::get_if<std::string>(&value)) return *t;
  if (const auto* d = std::get_if<double>(&value)) return std::to_string(*d);
  return {};
}
// Pass text as a string_view: a bare char pointer would convert to bool first and be noted as
// "true".
std::string text(bool v) { return v ? "true" : "false"; }
std::string text(std::int64_t v) { return std::to_string(v); }

}  // namespace

// The registered step holds `this`, as do the tasks posted later, so the object has to stay at its
// address.
HeadlessLobby::HeadlessLobby(Pump& pump)
    : pump_(pump), timers_(pump.add([this](double ms) { step(ms); })) {}

// Attaching twice gives the same id. Ids start at 1, leaving 0 to mean every state, and are not
// used again: after A gets 1 and B gets 2, detaching and attaching A gives it 3.
StateId HeadlessLobby::attach(ScriptState& state) {
  for (const auto& [id, s] : states_) {
    if (s == &state) return id;
  }
  states_.emplace_back(++next_state_, &state);
  return next_state_;
}

void HeadlessLobby::detach(ScriptState& state) {
  std::erase_if(states_, [&](const auto& entry) { return entry.second == &state; });
}

// An id that was never given or whose state has ended is no startup state.
bool HeadlessLobby::is_startup_state(StateId id) const {
  for (const auto& [enrolled, state] : states_) {
    if (enrolled == id) return state->info().kind == StateKind::application;
  }
  return false;
}

// Compares addresses alone. The loops over copied state lists use it to see whether an entry is
// still enrolled under the same id.
StateId HeadlessLobby::id_of(const ScriptState& state) const {
  for (const auto& [id, s] : states_) {
    if (s == &state) return id;
  }
  return 0;
}

bool HeadlessLobby::offers(std::string_view operation) const {
  return !withheld_.contains(operation);
}

// ---- what the states ask --------------------------------------------------

void HeadlessLobby::set_entrance_address(std::string_view address) {
  record("set_entrance_address", {text(address)});
  entrance_address_ = std::string(address);
}

void HeadlessLobby::connect_entrance() {
  record("connect_entrance");
  // A failure leaves the connected flag as it was and only queues the error.
  if (entrance_error_ != 0) {
    queue(0, "on_entrance_connect_error_catched", {entrance_error_, entrance_message_});
    return;
  }
  // Set at once, so entrance_connected() is already true before the states hear of it through the
  // pump.
  entrance_connected_ = true;
  queue(0, "on_entrance_connected", {});
}

void HeadlessLobby::disconnect() {
  record("disconnect");
  // Without a connection the call is noted but no state is notified.
  if (entrance_connected_) drop_entrance();
}

bool HeadlessLobby::entrance_connected() { return entrance_connected_; }

void HeadlessLobby::set_guest_id(std::string_view guest_id) {
  record("set_guest_id", {text(guest_id)});
}

void HeadlessLobby::set_game_flag(bool on) { record("set_game_flag", {text(on)}); }

void HeadlessLobby::token_login(std::int64_t token_type, std::string_view token) {
  record("token_login", {text(token_type), text(token)});
  login_outcome(token_type, std::string(token), next_login_error());
}

void HeadlessLobby::guest_login() {
  record("guest_login");
  // Taken once and kept, since asking may use up a queued code and both the guest flag and the
  // outcome need the same one. A failed guest login clears the flag.
  const std::int64_t error = next_login_error();
  guest_ = error == 0;
  // login_outcome() raises the counter itself, so the 1 added here gives the token the number of
  // this login.
  login_outcome(999, "token-" + std::to_string(logins_ + 1), error);
}

bool HeadlessLobby::uses_store_login() { return uses_store_login_; }

bool HeadlessLobby::store_login() {
  record("store_login");
  // Leaves before a login code or a fate is used up, so scripted ones wait for the next real
  // login.
  if (!uses_store_login_) return false;
  login_outcome(1, "store-token-" + std::to_string(logins_ + 1), next_login_error());
  return true;
}

void HeadlessLobby::mini_game_login() {
  record("mini_game_login");
  login_outcome(2, "mini-game-token-" + std::to_string(logins_ + 1), next_login_error());
}

void HeadlessLobby::store_logout() { record("store_logout"); }

bool HeadlessLobby::is_guest() { return guest_; }

std::int64_t HeadlessLobby::next_login_error() {
  // Queued codes go first: with 5 and 0 queued and a standing code of 7, four logins answer 5, 0,
  // 7, 7.
  if (login_codes_.empty()) return login_error_;
  const std::int64_t code = login_codes_.front();
  login_codes_.pop_front();
  return code;
}

void HeadlessLobby::login_outcome(std::int64_t login_way, std::string token, std::int64_t error) {
  // Failed logins count too. If the first fails and the second succeeds, the second reports user
  // id 1002 and "login-2".
  ++logins_;
  const Fate fate = next_fate("on_login_response");
  // A failed login answers with the code alone, and keeps both the previous user id and the queued
  // ids.
  Values values{error};
  if (error == 0) {
    Value user_id = std::int64_t{1000} + logins_;
    if (!user_ids_.empty()) {
      user_id = user_ids_.front();
      user_ids_.pop_front();
    }
    // Changes now, even if the fate delays or drops the reply.
    user_id_ = value_text(user_id);
    values = {std::int64_t{0}, user_id, "login-" + std::to_string(logins_), std::string("player"), login_way,
              std::move(token)};
  }
  // Logins carry no request id and go to every state; zero copies send nothing.
  for (int i = 0; i < fate.copies; ++i) queue(0, "on_login_response", values, fate.delay_ms);
}

std::string HeadlessLobby::lobby_map_name() { return lobby_map_; }

void HeadlessLobby::set_lobby_map_name(std::string_view name) {
  record("set_lobby_map_name", {text(name)});
  lobby_map_ = name;
}

// The status changes only through set_status(); starting, leaving or returning from a game does
// not move it.
bool HeadlessLobby::in_game() { return status_ == Status::game; }
bool HeadlessLobby::in_lobby_map() { return status_ == Status::lobby_map; }
bool HeadlessLobby::switching() { return status_ == Status::switching; }
bool HeadlessLobby::in_no_state() { return status_ == Status::none; }
bool HeadlessLobby::game_started() { return game_started_; }

// Only noted: flags, ids and waiting answers stay as they are.
void HeadlessLobby::reset() { record("reset"); }

void HeadlessLobby::start_game() {
  record("start_game");
  // Queued directly, so no scripted answer or fate applies to it.
  queue(0, "on_start_game_notify", {std::int64_t{0}});
}

void HeadlessLobby::quick_start(std::string_view lobby_map) {
  record("quick_start", {text(lobby_map)});
  queue(0, "on_start_game_notify", {std::int64_t{0}});
}

void HeadlessLobby::leave_game() { record("leave_game"); }
void HeadlessLobby::return_to_lobby() { record("return_to_lobby"); }

void HeadlessLobby::set_game_host_address(std::string_view address) {
  record("set_game_host_address", {text(address)});
}

void HeadlessLobby::set_game_host_port(std::string_view port) {
  record("set_game_host_port", {text(port)});
}

void HeadlessLobby::set_test_map(std::optional<std::string_view> map_name) {
  // No name is noted as an empty argument list, which keeps it apart from an empty name.
  record("set_test_map", map_name ? std::vector<std::string>{text(*map_name)} : std::vector<std::string>{});
}

void HeadlessLobby::connect_game_host() {
  record("connect_game_host");
  // The failing path also clears the old connection flag, which the succeeding one sets before the
  // notification is delivered.
  if (game_host_fails_) {
    fail_game_host();
    return;
  }
  old_game_connection_ = true;
  queue(0, "on_game_connected", {});
}

bool HeadlessLobby::has_old_game_connection() { return old_game_connection_; }
void HeadlessLobby::check_network() { record("check_network"); }
void HeadlessLobby::reset_network() { record("reset_network"); }

// ---- requests -------------------------------------------------------------

RequestId HeadlessLobby::reply(ScriptState& from, std::string_view callback) {
  // One counter serves all requests, whatever their callback. A first request that creates a team
  // is answered with 1, then the defaults 0 and 1.
  const RequestId id = ++next_request_;
  Values values = answer_of(callback);
  values.insert(values.begin(), id);
  const Fate fate = next_fate(callback);
  // Kept for join_middle_game(), whose follow-ups must travel with the same delay.
  last_delay_ = fate.delay_ms;
  // Copies repeat the same request id. The asking state must be attached: id_of() gives 0
  // otherwise, which queue() reads as every state.
  for (int i = 0; i < fate.copies; ++i) queue(id_of(from), callback, values, fate.delay_ms);
  return id;
}

HeadlessLobby::Fate HeadlessLobby::next_fate(std::string_view callback) {
  Fate fate;
  // The entry stays in the map once its fates are used up, hence the test for an empty queue.
  // Without a fate the reply goes once, undelayed.
  if (auto it = fates_.find(callback); it != fates_.end() && !it->second.empty()) {
    fate = it->second.front();
    it->second.pop_front();
  }
  return fate;
}

HeadlessLobby::Values HeadlessLobby::answer_of(std::string_view callback) const {
  // A scripted answer holds for all later replies until replaced, unlike a fate, which is used
  // once.
  const auto it = answers_.find(callback);
  return it != answers_.end() ? it->second : default_answer(callback);
}

RequestId HeadlessLobby::can_reconnect(ScriptState& from) {
  record("can_reconnect");
  return reply(from, "on_can_reconnect_response");
}

RequestId HeadlessLobby::reconnect(ScriptState& from) {
  record("reconnect");
  return reply(from, "on_reconnect_response");
}

RequestId HeadlessLobby::cancel_reconnect(ScriptState& from) {
  record("cancel_reconnect");
  return reply(from, "on_cancel_reconnect_response");
}

RequestId HeadlessLobby::create_team(ScriptState& from, std::int64_t max_count,
                                     std::string_view custom_data) {
  record("create_team", {text(max_count), text(custom_data)});
  return reply(from, "on_create_team_response");
}

RequestId HeadlessLobby::leave_team(ScriptState& from) {
  record("leave_team");
  return reply(from, "on_leave_team_response");
}

RequestId HeadlessLobby::start_match(ScriptState& from, std::string_view params) {
  record("start_match", {text(params)});
  return reply(from, "on_start_match_response");
}

RequestId HeadlessLobby::cancel_match(ScriptState& from) {
  record("cancel_match");
  return reply(from, "on_cancel_match_response");
}

RequestId HeadlessLobby::team_invite(ScriptState& from, std::string_view user_id,
                                     std::string_view custom_data) {
  record("team_invite", {text(user_id), text(custom_data)});
  return reply(from, "on_team_invite_response");
}

RequestId HeadlessLobby::accept_invite(ScriptState& from, std::string_view from_user,
                                       bool agree) {
  record("accept_invite", {text(from_user), text(agree)});
  return reply(from, "on_accept_invite_response");
}

RequestId HeadlessLobby::team_kick_user(ScriptState& from, std::string_view user_id) {
  record("team_kick_user", {text(user_id)});
  return reply(from, "on_team_kick_user_response");
}

RequestId HeadlessLobby::join_middle_game(ScriptState& from, std::string_view join_record) {
  record("join_middle_game", {text(join_record)});
  // Queued first, so that the start and the loading come after it.
  const RequestId id = reply(from, "on_join_middle_game_response");
  // A game joined starts: every state hears of it after the reply.
  const Values answer = answer_of("on_join_middle_game_response");
  // The answer is read again without the request id, so its first value is the code. An empty
  // answer, or one that starts with something other than an integer, starts no game.
  const auto* code = answer.empty() ? nullptr : std::get_if<std::int64_t>(&answer.front());
  if (code && *code == 0) {
    // Depends on the answer alone: even a reply dropped by its fate is followed by the start.
    queue(0, "on_start_game_notify", {std::int64_t{0}}, last_delay_);
    // Shares the reply's due time. With 1000 ms elapsed and a delay of 200, reply, start and
    // loading are all due at 1200 and keep the order in which they were queued.
    Pending loading{0, {}, {}, elapsed_ + last_delay_};
    // The map name is worked out now, because `join_record` is only a view and the lobby map may
    // change before the loading runs.
    loading.action = [this, map = joined_map(join_record, lobby_map_)] { load_started(map); };
    // Splits on the delay just as queue() does; a different rule here could let the loading
    // overtake the start.
    if (last_delay_ > 0) later_.push_back(std::move(loading));
    else pump_.post([this, loading = std::move(loading)] { hand(loading); });
  }
  return id;
}

RequestId HeadlessLobby::user_current_status(ScriptState& from) {
  record("user_current_status");
  return reply(from, "on_user_current_status_response");
}

void HeadlessLobby::send_state_message(ScriptState& from, std::string_view key,
                                       std::string_view bytes) {
  // Addressee 0 is every state, the sender included.
  carry(id_of(from), 0, key, bytes);
}

// Zero must not get through here, because carry() would send it to every state.
void HeadlessLobby::send_state_message_to(ScriptState& from, StateId to, std::string_view key,
                                          std::string_view bytes) {
  // An addressee that never was receives nothing; one that ended is skipped.
  if (to > 0) carry(id_of(from), to, key, bytes);
}

void HeadlessLobby::carry(StateId from, StateId to, std::string_view key,
                          std::string_view bytes) {
  // Noted even when the addressee has ended and nobody receives it.
  messages_.push_back({from, to, std::string(key), std::string(bytes)});
  // The bytes travel as plain text, not as Packed, so the state gets them undecoded, followed by
  // the sender's id.
  queue(to, "on_luastate_notify", {std::string(key), std::string(bytes), from});
}

RequestId HeadlessLobby::request_upload_token(ScriptState& from, std::string_view package,
                                              std::string_view reason) {
  record("request_upload_token", {text(package), text(reason)});
  return reply(from, "on_upload_token_response");
}

// ---- the pump -------------------------------------------------------------

void HeadlessLobby::step(double ms) {
  // Due times are measured on this sum: an answer queued at 90 with a delay of 10 is due at 100,
  // and a run of 16 ms brings the sum to 106 and releases it.
  elapsed_ += ms;
  std::vector<Pending> due;
  std::vector<Pending> kept;
  // Both lists keep the queued order. Answers released by the same run therefore go out as queued,
  // even if a later one was due earlier.
  for (auto& pending : later_) (pending.due <= elapsed_ ? due : kept).push_back(std::move(pending));
  // Replaced before anything is handed over, since a callback may queue new delayed answers into
  // `later_`.
  later_ = std::move(kept);
  for (const auto& pending : due) hand(pending);
}

const std::vector<std::pair<std::string, double>>& HeadlessLobby::loading_stages() {
  static const std::vector<std::pair<std::string, double>> stages = {
      {"resource", 25}, {"lua", 50}, {"scene", 75}, {"game_finish", 100}};
  return stages;
}

void HeadlessLobby::load_started(const std::string& map) {
  // Copies: a callback or the maker may make or end states.
  auto raise = [this](auto&&... args) {
    // Copied anew for each report, so a startup state attached during one report hears the next.
    const auto states = states_;
    for (const auto& [id, state] : states) {
      // Enrolment is tested first, because an ended state must not be asked for its kind.
      if (id_of(*state) != id || state->info().kind != StateKind::application) continue;
      state->callback("game_events", args...);
    }
  };
  raise("on_game_start", std::string_view(map));
  // Runs inside the same pump task, so the maker has returned before the first loading stage is
  // reported.
  if (game_maker_) game_maker_(map);
  for (const auto& [stage, percent] : loading_stages()) raise("on_game_loading", std::string_view(stage), percent);
  raise("on_game_started", std::string_view(map));
}

void HeadlessLobby::hand(const Pending& pending) {
  // An action stands in for the callback, and the other fields are then not used.
  if (pending.action) {
    pending.action();
    return;
  }
  // A copy: a callback may make or end states.
  const auto states = states_;
  // The list is the one at delivery time, so a state attached after queueing still hears what goes
  // to every state.
  for (const auto& [id, state] : states) {
    if (pending.to != 0 && pending.to != id) continue;
    if (id_of(*state) != id) continue;  // ended meanwhile
    // What escapes is logged and counted by the state, which goes on.
    state->callback_pushing("lobby_events", pending.callback.c_str(), [&](lua_State* L) {
      // Lua guarantees a C function only a limited number of free slots, and a scripted answer may
      // be longer than that.
      luaL_checkstack(L, static_cast<int>(pending.values.size()), "lobby values");
      for (const auto& value : pending.values) push(L, value);
      return static_cast<int>(pending.values.size());
    });
  }
}

// ---- scripting ------------------------------------------------------------

void HeadlessLobby::answer(std::string_view callback, Values values) {
  // Checked before storing, so a refused answer leaves the earlier one in force.
  check(values);
  answers_.insert_or_assign(std::string(callback), std::move(values));
}

void HeadlessLobby::next_reply(std::string_view callback, Fate fate) {
  // Appended, so several calls script several replies in a row: one delayed and one dropped affect
  // the next two in that order.
  fates_[std::string(callback)].push_back(fate);
}

// Read when connecting; a connection that already stands is not touched.
void HeadlessLobby::set_entrance_error(std::int64_t code, std::string message) {
  entrance_error_ = code;
  entrance_message_ = std::move(message);
}

// Notifies even when no connection stood; disconnect() makes that test itself.
void HeadlessLobby::drop_entrance() {
  entrance_connected_ = false;
  queue(0, "on_entrance_disconnected", {});
}

void HeadlessLobby::lose_game_host() {
  old_game_connection_ = false;
  queue(0, "on_game_disconnected", {});
}

// Serves connect_game_host() when it is set to fail, and tests that want the failure without a
// call from a state.
void HeadlessLobby::fail_game_host() {
  old_game_connection_ = false;
  queue(0, "on_game_connect_failed", {});
}

void HeadlessLobby::notify(std::string_view callback, Values values) {
  // The values go out as given, with no request id in front.
  check(values);
  queue(0, callback, std::move(values));
}

void HeadlessLobby::load_map(std::string_view name) {
  // The name is copied into the task, since the view may have ended by the time the pump runs it.
  pump_.post([this, name = std::string(name)] {
    const auto states = states_;  // a callback may make or end states
    // Unlike load_started(), this reaches states of every kind, and makes no game state.
    for (const auto& [id, state] : states) {
      if (id_of(*state) != id) continue;
      state->callback_pushing("game_events", "on_game_start", [&](lua_State* L) {
        lua_pushlstring(L, name.data(), name.size());
        return 1;
      });
    }
  });
}

// State messages are kept in `messages_` and not among the calls, so they are not counted here.
int HeadlessLobby::count(std::string_view name) const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name == name; }));
}

void HeadlessLobby::record(std::string name, std::vector<std::string> args) {
  // Noted when the state asks, whatever the outcome and before any answer is delivered.
  calls_.push_back({std::move(name), std::move(args)});
}

void HeadlessLobby::queue(StateId to, std::string_view callback, Values values, double delay_ms) {
  // The due time is fixed here, from the milliseconds counted so far.
  Pending pending{to, std::string(callback), std::move(values), elapsed_ + delay_ms};
  // Without a delay the answer goes straight to the pump, and may overtake a delayed one queued
  // earlier.
  if (delay_ms > 0) {
    later_.push_back(std::move(pending));
    return;
  }
  pump_.post([this, pending = std::move(pending)] { hand(pending); });
}

}  // namespace host
