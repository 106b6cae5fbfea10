// The record is private to this module (plain C++); the latest login is the
// module's field `latest_login_info`, a Lua table callers read. The token
// goes only to the account file and to the token login: no log line or
// statistic here holds it.
#include "lobby/account/account_binding.hpp"

#include <optional>
#include <string>

#include "framework/json/json.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lobby/account/account.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lobby/modules.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace lobby {

namespace {

constexpr const char* kLatest = "latest_login_info";
constexpr const char* kSyncAsk = "同步账号信息";
constexpr const char* kSyncAnswer = "同步账号信息返回";

// What the module keeps natively for one script state. `module` stays 0 until the first open,
// which other functions use to tell whether the module has been set up.
struct AccountState {
  account::Account account;
  // Settled at the first open and handed to the lobby client before each login request.
  bool game_flag = true;
  lua::Anchors anchors;
  int module = 0;  // anchor of the module table
};

AccountState& account_state(lua_State* L) {
  return host::ScriptState::of(L).data<AccountState>();
}

host::ScriptState& script_state(lua_State* L) { return host::ScriptState::of(L); }

bool game_state(lua_State* L) { return script_state(L).info().kind == host::StateKind::game; }

void info(lua_State* L, const std::string& text) {
  framework::log_line(L, host::Level::info, text);
}

void debug(lua_State* L, const std::string& text) {
  framework::log_line(L, host::Level::debug, text);
}

void push_module(lua_State* L) { account_state(L).anchors.push(L, account_state(L).module); }

// ---- the record and its file ------------------------------------------------

void save_record(lua_State* L) {
  auto& s = account_state(L);
  const auto& r = s.account.record;
  // The four fields pass through a temporary Lua table, since the JSON encoder reads its value
  // from the stack.
  lua_createtable(L, 0, 4);
  lua::push(L, r.guest_id);
  lua_setfield(L, -2, "guest_id");
  lua_pushinteger(L, r.login);
  lua_setfield(L, -2, "login");
  lua::push(L, r.token);
  lua_setfield(L, -2, "token");
  lua_pushinteger(L, r.token_type);
  lua_setfield(L, -2, "token_type");
  const std::string text = framework::json::encode(L, -1);
  lua_pop(L, 1);
  info(L, std::string("[account] save user_info_file.json: ") + account::kFile);
  auto& files = script_state(L).services().files;
  // A failed write is only logged: the record in memory stays valid and the calling script goes
  // on.
  if (const int code = files.write_private(account::kFile, text); code != 0) {
    framework::log_line(L, host::Level::warn,
                        "[account] save user info failed: " + std::to_string(code));
  }
  // Nothing waits for the flush.
  files.flush([](int) {});
}

// The text of a field that holds a text or a number; nothing otherwise.
std::optional<std::string> text_field(lua_State* L, int table, const char* name) {
  lua_getfield(L, table, name);
  std::optional<std::string> text;
  // A number is accepted as well, so a file with "guest_id": 123 gives the text "123"; booleans,
  // null and tables give nothing.
  if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
    text = std::string(lua::to_view(L, -1));
  }
  lua_pop(L, 1);
  return text;
}

std::optional<std::int64_t> integer_field(lua_State* L, int table, const char* name) {
  lua_getfield(L, table, name);
  int is_integer = 0;
  // Accepts 13, 13.0 and the text "13"; 13.5, null and a missing field give nothing.
  const lua_Integer value = lua_tointegerx(L, -1, &is_integer);
  lua_pop(L, 1);
  if (!is_integer) return std::nullopt;
  return static_cast<std::int64_t>(value);
}


// Whether a text the JSON reader read is an object (not an array, which
// decodes to a table too).
bool object_text(std::string_view text) {
  // Looks at the first character that is not JSON whitespace: "[1]" is turned down here, and so is
  // empty or blank text, where nothing is found.
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

// Reads one account file into the record; false when it gave no record
// (it could not be read, or its text is not a JSON object).
bool read_file(lua_State* L, const std::string& path) {
  info(L, "[account] load user_info_file.json: " + path);
  const host::ReadResult read = script_state(L).services().files.read(path);
  bool decoded = false;
  if (read.code == 0 && object_text(read.content)) {
    // Text that is not valid JSON counts like a file that could not be read, so `init` can go on
    // to its next candidate. Other exceptions are passed on.
    try {
      framework::json::decode(L, read.content);
      decoded = true;
    } catch (const framework::json::ReadError&) {
    }
  }
  if (!decoded || !lua_istable(L, -1)) {
    // The decoder leaves a value on the stack only when it succeeded, so only then is there one to
    // pop.
    if (decoded) lua_pop(L, 1);
    framework::log_line(L, host::Level::warn, "[account] load user info failed");
    return false;
  }
  // Missing, null or false fields keep the defaults; other keys are left out.
  const int table = lua_gettop(L);
  // Fields are laid over whatever the record holds; `init` resets it beforehand, so what remains
  // are its defaults and not an earlier load.
  auto& r = account_state(L).account.record;
  if (auto v = text_field(L, table, "guest_id")) r.guest_id = *v;
  if (auto v = text_field(L, table, "token")) r.token = *v;
  if (auto v = integer_field(L, table, "token_type")) r.token_type = *v;
  if (auto v = integer_field(L, table, "login")) r.login = *v;
  lua_pop(L, 1);
  return true;
}

std::optional<std::string> text_at(lua_State* L, int index) {
  // Stricter than `text_field`: a number is not taken as a text here.
  if (lua_type(L, index) != LUA_TSTRING) return std::nullopt;
  return std::string(lua::to_view(L, index));
}

std::optional<std::int64_t> integer_at(lua_State* L, int index) {
  // A missing argument gives nothing, just as nil does, and a text that reads as a whole number is
  // accepted.
  int is_integer = 0;
  const lua_Integer value = lua_tointegerx(L, index, &is_integer);
  if (!is_integer) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

void log_token_type(lua_State* L) {
  const auto type = account_state(L).account.record.token_type;
  info(L, "[account] set token type: " + std::to_string(type));
}

host::LobbyClient* lobby_client(lua_State* L) { return script_state(L).services().lobby; }

// A game state runs a map's code: there the record and its file are only
// read (the latest login still arrives from the other states).
void refuse_in_game_state(lua_State* L, const char* operation) {
  // Called first in the operations that change or save the record, so that a refused call has
  // changed nothing.
  if (!game_state(L)) return;
  lua::raise(L, std::string("account.") + operation +
                    ": the account record is read-only in a game state");
}

// ---- the module's operations ----------------------------------------------

int init(lua_State* L) {
  auto& s = account_state(L);
  // Only the record starts afresh; the login flags beside it keep their values when `init` runs
  // again.
  s.account.record = account::Record{};
  // Made before any file is read, so an installation without a file, or with one lacking
  // `guest_id`, still has an id. An id found in a file replaces it.
  s.account.record.guest_id = account::new_guest_id(script_state(L).services().clock.system_ms());
  bool read = read_file(L, account::kFile);
  for (const auto& older : account::older_files()) {
    // The first file that gives a record wins. One taken from an older file lives in memory until
    // the next save, which writes it to the current path.
    if (read) break;
    read = read_file(L, older);
  }
  // A fresh record is written at once so that the next run finds the same guest id. A game state
  // keeps its new id in memory only.
  if (!read && !game_state(L)) save_record(L);
  info(L, "[account] guest_id: " + s.account.record.guest_id +
              ", token_type: " + std::to_string(s.account.record.token_type) +
              ", login: " + std::to_string(s.account.record.login));
  // The client is given the id the files settled on, not the provisional one; a state without a
  // client skips this.
  if (auto* client = lobby_client(L)) client->set_guest_id(s.account.record.guest_id);
  return 0;
}

int save(lua_State* L) {
  refuse_in_game_state(L, "save");
  save_record(L);
  return 0;
}

void send_login_detail(lua_State* L, const char* detail) {
  script_state(L).services().statistics.send(
      "login_detail", host::Record{{"detail", std::string(detail)},
                                   {"guest_id", account_state(L).account.record.guest_id}});
}

int login(lua_State* L) {
  auto& s = account_state(L);
  host::LobbyClient& lobby = client(L);
  // Set before the request goes out, on both the token and the guest path.
  lobby.set_game_flag(s.game_flag);
  // A token of type 13 or 11 leads to a token login. An empty token, or any token with type 999,
  // leads to a guest login, which passes no id here because the client was given it in `init`.
  if (account::token_valid(s.account.record)) {
    send_login_detail(L, "cache token");
    info(L, "[account] login using token\t" + std::to_string(s.account.record.token_type));
    lobby.token_login(s.account.record.token_type, s.account.record.token);
  } else {
    send_login_detail(L, "guest login");
    info(L, "[account] login using guest id\t" + s.account.record.guest_id);
    lobby.guest_login();
  }
  return 0;
}

int sdk_login(lua_State* L) {
  auto& s = account_state(L);
  client(L).set_game_flag(s.game_flag);
  send_login_detail(L, "open Ferrow");
  // Set before the request function runs, so a script it calls already sees the store login as
  // under way. It lasts until a result arrives whose way is not the guest way.
  s.account.store_login = true;
  // Drops the caller's arguments; the request function is called with none.
  lua_settop(L, 0);
  push_function(L, kRequestFunctions, "request_sdk_login");
  lua_call(L, 0, 0);
  return 0;
}

int is_during_sdk_login(lua_State* L) {
  lua_pushboolean(L, account_state(L).account.store_login);
  return 1;
}

int is_logined(lua_State* L) {
  lua_pushboolean(L, account_state(L).account.logged_in);
  return 1;
}

int get_guest_id(lua_State* L) {
  lua::push(L, account_state(L).account.record.guest_id);
  return 1;
}

// Pushes the module's `latest_login_info` when it is a table; false when not.
bool push_latest(lua_State* L) {
  push_module(L);
  lua_getfield(L, -1, kLatest);
  lua_remove(L, -2);
  // Scripts can overwrite this field, so its type is tested at each use. On true the table is left
  // on top for the caller to pop; on false the stack is as before.
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

int get_user_name(lua_State* L) {
  // Without a table the function returns no value at all, which a caller's assignment reads as
  // nil.
  if (!push_latest(L)) return 0;
  lua_getfield(L, -1, "user_name");
  return 1;
}

int logout(lua_State* L) {
  refuse_in_game_state(L, "logout");
  auto& s = account_state(L);
  host::LobbyClient& lobby = client(L);
  // The store is asked to log out only where the client offers that operation; the local logout
  // below happens either way.
  if (lobby.offers("store_logout")) lobby.store_logout();
  info(L, "[account] account.logout()");
  // The order matters: the cleared record is saved first, and then `login` finds no token and so
  // asks for a guest login. The guest id survives the logout.
  s.account.logout();
  save_record(L);
  return login(L);
}

int get_login_state(lua_State* L) {
  lua_pushinteger(L, account_state(L).account.record.login);
  return 1;
}

int set_token(lua_State* L) {
  refuse_in_game_state(L, "set_token");
  // Changes the record in memory only; the file follows with the next save. Called without
  // arguments, it sets an empty token and the guest way.
  account_state(L).account.set_token(text_at(L, 1), integer_at(L, 2));
  log_token_type(L);
  return 0;
}

int token_valid(lua_State* L) {
  lua_pushboolean(L, account::token_valid(account_state(L).account.record));
  return 1;
}

int mark_login_next_success(lua_State* L) {
  refuse_in_game_state(L, "mark_login_next_success");
  // Used up by the next login result of either kind: a success sets `login` to 1, a failure just
  // drops the mark.
  account_state(L).account.mark_login = true;
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"init", lua::fn<init>},
    {"login", lua::fn<login>},
    {"sdk_login", lua::fn<sdk_login>},
    {"is_during_sdk_login", lua::fn<is_during_sdk_login>},
    {"is_logined", lua::fn<is_logined>},
    {"save", lua::fn<save>},
    {"get_guest_id", lua::fn<get_guest_id>},
    {"get_user_name", lua::fn<get_user_name>},
    {"logout", lua::fn<logout>},
    {"get_login_state", lua::fn<get_login_state>},
    {"set_token", lua::fn<set_token>},
    {"token_valid", lua::fn<token_valid>},
    {"mark_login_next_success", lua::fn<mark_login_next_success>},
    {nullptr, nullptr},
};

// ---- lobby events ---------------------------------------------------------------

// "登录" (code, user id, login id, user name, login way, token).
int on_login(lua_State* L) {
  // Pads missing arguments with nil and drops extra ones, so indices 1 to 6 exist and everything
  // pushed later lies above them.
  lua_settop(L, 6);
  // Nil is shown as empty text. Index 6, the token, is never passed to this helper, which feeds
  // the log lines and the statistic.
  const auto text = [&](int index) { return lua_isnil(L, index) ? "" : lua::to_text(L, index); };
  info(L, "[account] login result: code[" + text(1) + "] user_id[" + text(2) + "] login_id[" +
              text(3) + "] user_name[" + text(4) + "] login_way[" + text(5) + "]");
  // Code 0, name "user" and way 13 are sent as "0:user:13:".
  script_state(L).services().statistics.send("login_result",
                                             account::login_result_text(text(1), text(4), text(5)));
  auto& s = account_state(L);
  const auto code = integer_at(L, 1);
  if (code == 0) {
    // An existing table is updated in place, so scripts that kept a reference to it see the new
    // login. Only when the field no longer holds a table is a new one made and stored in the
    // module.
    if (!push_latest(L)) {
      lua_newtable(L);
      push_module(L);
      lua_pushvalue(L, -2);
      lua_setfield(L, -2, kLatest);
      lua_pop(L, 1);
    }
    const char* fields[] = {"user_id", "login_id", "user_name", "login_way"};
    for (int i = 0; i < 4; ++i) {
      // Arguments 2 to 5 stand in the same order as the names in `fields`, so i = 0 copies the
      // user id and i = 3 the login way. Reordering one means reordering the other.
      lua_pushvalue(L, 2 + i);
      lua_setfield(L, -2, fields[i]);
    }
    lua_pop(L, 1);
    debug(L, "[account] latest_login_info: user_id[" + text(2) + "] login_id[" + text(3) +
                 "] user_name[" + text(4) + "] login_way[" + text(5) + "]");
  }
  // The flags and the record change before the saves below, so each save writes the state after
  // this result.
  const int saves = s.account.result(code, integer_at(L, 5), text_at(L, 6));
  if (code == 0) log_token_type(L);
  for (int i = 0; i < saves; ++i) save_record(L);
  return 0;
}

int on_disconnected(lua_State* L) {
  // Only the flag falls. The token and `latest_login_info` stay, so a new login can still use the
  // cached token.
  account_state(L).account.logged_in = false;
  return 0;
}

// ---- the latest login between states ------------------------------------------

void log_latest(lua_State* L, const char* what) {
  if (!push_latest(L)) {
    debug(L, what);
    return;
  }
  std::string line(what);
  for (const char* field : {"user_id", "login_id", "user_name", "login_way"}) {
    lua_getfield(L, -1, field);
    line += ' ';
    line += field;
    line += '[';
    line += lua::to_text(L, -1);
    line += ']';
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  debug(L, line);
}

// In a game state, "同步账号信息返回" (record).
int on_sync_answer(lua_State* L) {
  lua_settop(L, 1);
  push_module(L);
  lua_pushvalue(L, 1);
  // Stored without a check, even when it is nil or not a table; `push_latest` tests the type
  // whenever the field is read.
  lua_setfield(L, -2, kLatest);
  lua_pop(L, 1);
  log_latest(L, "[account] 同步账号信息:");
  return 0;
}

// In every other state, "同步账号信息" from a game state.
int on_sync_ask(lua_State* L) {
  debug(L, "[account] 收到StateGame的同步account信息请求");
  // Clears the stack so that the table `push_latest` leaves is at index 1, where the reads below
  // expect it.
  lua_settop(L, 0);
  bool known = false;
  if (push_latest(L)) {
    lua_getfield(L, 1, "user_id");
    // The field begins as an empty table, so having a table does not yet mean a login happened; a
    // `user_id` does.
    known = !lua_isnil(L, -1);
    lua_pop(L, 1);
  }
  if (!known) {
    framework::log_line(L, host::Level::warn,
                        "[account] 目前还没有登录, 无法同步account信息给StateGame");
    return 0;
  }
  push_function(L, kMessageFunctions, "send_luastate_broadcast");
  lua_pushstring(L, kSyncAnswer);
  // Builds a new table from the four named fields, so anything else scripts have put into
  // `latest_login_info` is not broadcast.
  lua_createtable(L, 0, 4);
  for (const char* field : {"user_id", "login_id", "user_name", "login_way"}) {
    lua_getfield(L, 1, field);
    lua_setfield(L, -2, field);
  }
  lua_call(L, 2, 0);
  return 0;
}

void register_message(lua_State* L, const char* key, lua_CFunction handler) {
  push_function(L, kMessageFunctions, "register_luaState_event");
  lua_pushstring(L, key);
  lua_pushcfunction(L, handler);
  lua_call(L, 2, 0);
}

}  // namespace

// Reads the flag without opening the module: before the first login result it is false.
bool logged_in(lua_State* L) { return account_state(L).account.logged_in; }

// The native way into the same login that scripts call, with the same choice between token and
// guest.
int send_login(lua_State* L) { return login(L); }

int open_account(lua_State* L) {
  auto& state = script_state(L);
  auto& s = account_state(L);
  // The table, the flag and the event handlers are set up once per state; repeating that would
  // register the handlers again.
  const bool first = s.module == 0;
  if (first) {
    state.load(L, module_names::lobby);
    s.game_flag = state.services().editor == nullptr && !state.services().args.has("editor_server_debug");
    info(L, std::string("[account] lobby game_flag is:\t") + (s.game_flag ? "true" : "false"));
    lua_createtable(L, 0, 16);
    lua_newtable(L);
    lua_setfield(L, -2, kLatest);
    // The anchor holds the module table after it leaves the stack, and `push_module` brings it
    // back from there.
    s.module = s.anchors.hold(L, -1);
    lua_pop(L, 1);
    if (game_state(L)) {
      // The answer's handler is registered before the request goes out, so that an answer arriving
      // at once is not missed.
      register_message(L, kSyncAnswer, lua::fn<on_sync_answer>);
      debug(L, "[account] StateGame请求同步账号信息");
      push_function(L, kMessageFunctions, "send_luastate_broadcast");
      lua_pushstring(L, kSyncAsk);
      lua_call(L, 1, 0);
    } else {
      register_message(L, kSyncAsk, lua::fn<on_sync_ask>);
      // Login results and disconnections are handled only outside game states; a game state learns
      // of a login through the sync messages.
      add_native_handler(L, "登录", lua::fn<on_login>);
      add_native_handler(L, "断开连接", lua::fn<on_disconnected>);
    }
  }
  push_module(L);
  // Done at each open, not just the first, on the same table.
  lua::set_functions(L, kFunctions);
  lua_pushcfunction(L, lua::fn<init>);
  // Loads the record as part of opening, so callers have a guest id right away. A repeated open
  // reads the files again and replaces record changes that were not saved.
  lua_call(L, 0, 0);
  return 1;
}

std::string account_guest_id(lua_State* L) {
  // The guest id exists only after `init` has run, so the module is loaded first when no one has
  // opened it; otherwise the record is read as it stands.
  if (account_state(L).module == 0) script_state(L).load(L, module_names::account);
  return account_state(L).account.record.guest_id;
}

}  // namespace lobby
