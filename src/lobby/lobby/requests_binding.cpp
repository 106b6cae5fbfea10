// Requests to the lobby client with callbacks: the host answers a request
// at once with an id and later calls a reply callback of `lobby_events`
// with it; the first reply of an id takes its callback. Two requests come
// with a time-out as well. Also the operations that do more than forward a
// call: starting the game, the old-session check, the external logins and
// upload tokens.
#include <array>
#include <utility>

#include "framework/argv/argv_binding.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/json/json.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "framework/timer/timer_binding.hpp"
#include "framework/web/web.hpp"
#include "framework/web/web_binding.hpp"
#include "host/json_string.hpp"
#include "host/msgpack_codec.hpp"
#include "lobby/lobby/lobby_binding.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace lobby {

namespace {

host::ScriptState& script_state(lua_State* L) { return host::ScriptState::of(L); }

int done(lua_State*, int, lua_KContext) { return 0; }

// Calls the function below the `nargs` values on top, unguarded, and
// returns nothing; the function may yield. Use it as the return expression.
int call_on(lua_State* L, int nargs) { return lua::call<done>(L, nargs, 0, 0); }

// Keeps the callback at `callback` under the request's id.
void keep(lua_State* L, host::RequestId id, int callback) {
  auto& s = lobby_state(L);
  const int held = s.anchors.hold(L, callback);
  if (auto [it, added] = s.pending.try_emplace(id, held); !added) {
    s.anchors.release(L, it->second);  // an id given out again replaces its old entry
    it->second = held;
  }
}

// Pushes the callback kept under the id and forgets it; false when none.
bool take(lua_State* L, host::RequestId id) {
  auto& s = lobby_state(L);
  const auto it = s.pending.find(id);
  if (it == s.pending.end()) return false;
  s.anchors.take(L, it->second);
  s.pending.erase(it);
  return true;
}

// The log line of a request: the text, the id, then the texts of `values`.
void log_request(lua_State* L, std::string_view text, host::RequestId id,
                 std::initializer_list<std::string> values = {}) {
  std::string line(text);
  line += '\t';
  line += std::to_string(id);
  for (const auto& value : values) {
    line += '\t';
    line += value;
  }
  framework::log_line(L, host::Level::info, line);
}

std::string field_text(lua_State* L, int record, const char* field) {
  lua_getfield(L, record, field);
  std::string text = lua::to_text(L, -1);
  lua_pop(L, 1);
  return text;
}

std::string packed(lua_State* L, int index) { return host::msgpack_codec::pack(L, index); }

// ---- the request operations ---------------------------------------------------

// A request without values of its own: (callback).
template <host::RequestId (host::LobbyClient::*Op)(host::ScriptState&), const char* Line>
int plain_request(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  const host::RequestId id = (client(L).*Op)(script_state(L));
  log_request(L, Line, id);
  keep(L, id, 1);
  return 0;
}

constexpr char kCanReconnect[] = "请求是否可以重连";
constexpr char kReconnect[] = "请求重连";
constexpr char kCancelReconnect[] = "请求取消重连";
constexpr char kLeaveTeam[] = "请求离开房间";
constexpr char kCancelMatch[] = "请求取消匹配";
constexpr char kUserStatus[] = "请求玩家Lobby状态";

// A time-out of a request. Upvalues: 1 the id, 2 the caller's callback,
// 3 the log line.
int timed_out(lua_State* L) {
  framework::log_line(L, host::Level::info, "[超时] " + lua::to_text(L, lua_upvalueindex(3)));
  if (take(L, lua_tointeger(L, lua_upvalueindex(1)))) lua_pop(L, 1);
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushinteger(L, -1);
  return call_on(L, 1);
}

// An answer that came before its time-out: removes the timer, then calls
// the callback with the answer's values. Upvalues: 1 the timer, 2 the
// callback.
int answered_in_time(lua_State* L) {
  lua_getfield(L, lua_upvalueindex(1), "remove");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_call(L, 1, 0);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_insert(L, 1);
  return call_on(L, lua_gettop(L) - 1);
}

// (time-out in ms, callback)
template <host::RequestId (host::LobbyClient::*Op)(host::ScriptState&), const char* Line>
int timed_request(lua_State* L) {
  const lua_Number ms = luaL_checknumber(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  const host::RequestId id = (client(L).*Op)(script_state(L));
  log_request(L, Line, id, {"超时时间", lua::to_text(L, 1)});
  lua_pushinteger(L, id);
  lua_pushvalue(L, 2);
  lua_pushstring(L, Line);
  lua::push<timed_out>(L, 3);
  framework::timers::push_wait(L, ms, -1);
  lua_pushvalue(L, 2);
  lua::push<answered_in_time>(L, 2);
  keep(L, id, -1);
  return 0;
}

// create_team(max_count, custom_data, callback)
int create_team(lua_State* L) {
  const lua_Integer max_count = luaL_checkinteger(L, 1);
  luaL_checktype(L, 3, LUA_TFUNCTION);
  const host::RequestId id = client(L).create_team(script_state(L), max_count, packed(L, 2));
  log_request(L, "请求创建房间", id, {std::to_string(max_count)});
  keep(L, id, 3);
  return 0;
}

// start_match(params, callback)
int start_match(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  const host::RequestId id = client(L).start_match(script_state(L), packed(L, 1));
  log_request(L, "请求匹配", id, {field_text(L, 1, "map_name")});
  keep(L, id, 2);
  return 0;
}

// team_invite(user_id, invite_custom_data, callback)
int team_invite(lua_State* L) {
  const std::string user(lua::check_view(L, 1));
  luaL_checktype(L, 3, LUA_TFUNCTION);
  const host::RequestId id = client(L).team_invite(script_state(L), user, packed(L, 2));
  log_request(L, "请求队伍邀请", id, {user});
  keep(L, id, 3);
  return 0;
}

// accept_invite(from, agree, callback)
int accept_invite(lua_State* L) {
  const std::string from(lua::check_view(L, 1));
  const bool agree = lua_toboolean(L, 2);
  luaL_checktype(L, 3, LUA_TFUNCTION);
  const host::RequestId id = client(L).accept_invite(script_state(L), from, agree);
  log_request(L, "请求接受邀请", id, {from, agree ? "true" : "false"});
  keep(L, id, 3);
  return 0;
}

// team_kick_user(user_id, callback)
int team_kick_user(lua_State* L) {
  const std::string user(lua::check_view(L, 1));
  luaL_checktype(L, 2, LUA_TFUNCTION);
  const host::RequestId id = client(L).team_kick_user(script_state(L), user);
  log_request(L, "请求踢出队伍用户", id, {user});
  keep(L, id, 2);
  return 0;
}

// join_middle_game(record, callback): the record is completed in place
// (`mode_args` an empty record when absent) and handed to the host.
template <bool QuickStart>
int join_game(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  if constexpr (QuickStart) {
    lua_pushboolean(L, true);
    lua_setfield(L, 1, "is_quick_start");
  }
  lua_getfield(L, 1, "mode_args");
  if (lua_isnil(L, -1)) {
    lua_newtable(L);
    lua_setfield(L, 1, "mode_args");
  }
  lua_pop(L, 1);
  const host::RequestId id = client(L).join_middle_game(script_state(L), packed(L, 1));
  log_request(L, "请求加入中途局", id, {field_text(L, 1, "map_name")});
  keep(L, id, 2);
  return 0;
}

// ---- the other operations -----------------------------------------------------

int start_game(lua_State* L) {
  framework::log_line(L, host::Level::info, "请求开始游戏");
  client(L).start_game();
  return 0;
}

// A timer of has_old_session. Upvalue: the callback.
int old_session_due(lua_State* L) {
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushboolean(L, client(L).has_old_game_connection());
  return call_on(L, 1);
}

// has_old_session(delay in ms, callback)
int has_old_session(lua_State* L) {
  const lua_Number ms = luaL_checknumber(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 2);
  lua::push<old_session_due>(L, 1);
  framework::timers::push_wait(L, ms, -1);
  return 0;
}

bool web_build(lua_State* L) { return framework::platform_is(L, "is_web"); }
bool mini_game_build(lua_State* L) {
  return framework::platform_is(L, "is_wx") || framework::platform_is(L, "is_qq");
}

int is_sdk(lua_State* L) {
  if (web_build(L)) {
    const auto sdk = framework::page_sdk(L);
    lua_pushboolean(L, sdk && framework::web::sdk_type(*sdk));
  } else {
    lua_pushboolean(L, mini_game_build(L) || client(L).uses_store_login());
  }
  return 1;
}

// The browser build's token login: the page's query, the portal's login
// type and the lobby map. The token goes to the host alone.
void web_login(lua_State* L) {
  const auto sdk = framework::page_sdk(L);
  const std::string name = sdk.value_or("");
  framework::log_line(L, host::Level::info, "sdk\t" + name);
  const auto type = framework::web::sdk_type(name);
  if (!type) lua::raise(L, "the page's portal has no login type");
  lua_getglobal(L, "LOBBY_MAP");
  const std::string lobby_map = lua_type(L, -1) == LUA_TSTRING ? std::string(lua::to_view(L, -1)) : "";
  lua_pop(L, 1);
  const std::string token = framework::web::token(framework::page_address(L)).value_or("") +
                            "&sdk=" + std::to_string(*type) + "&map=" + lobby_map;
  const std::string line = "current sdk :" + name + ", type : " + std::to_string(*type);
  framework::log_line(L, host::Level::info, line);
  script_state(L).services().page.run("console.log(" + host::json_string(line) + ")");
  client(L).token_login(*type, token);
}

int request_sdk_login(lua_State* L) {
  if (web_build(L)) {
    web_login(L);
    return 0;
  }
  if (mini_game_build(L)) {
    client(L).mini_game_login();
    return 0;
  }
  lua_pushboolean(L, client(L).store_login());
  return 1;
}

// ---- upload tokens ------------------------------------------------------------

constexpr const char* kTokenRequest = "_lobby_请求token";
constexpr const char* kTokenAnswer = "_response_lobby_请求token";

// The service's answer as apply_token gives it. Upvalue: the completion.
// (outcome, values...): "ok" with token, host and port; "timeout"; or
// "error" with the error's values.
int token_outcome(lua_State* L) {
  lua_settop(L, 4);
  const std::string_view outcome = lua_type(L, 1) == LUA_TSTRING ? lua::to_view(L, 1) : "";
  lua_pushvalue(L, lua_upvalueindex(1));
  if (outcome == "ok") {
    lua_pushboolean(L, true);
    for (int i = 2; i <= 4; ++i) lua_pushvalue(L, i);
    return call_on(L, 4);
  }
  if (outcome == "timeout") {
    lua_pushboolean(L, false);
    lua_pushliteral(L, "timeout");
    return call_on(L, 2);
  }
  lua_pushnil(L);
  lua_pushvalue(L, 2);
  return call_on(L, 2);
}

// The waiting call's operation in the startup and editor states:
// (reason, completion).
int ask_service(lua_State* L) {
  const std::string reason =
      lua_type(L, 1) == LUA_TSTRING ? std::string(lua::to_view(L, 1)) : "Just Do It!";
  const host::RequestId id = client(L).request_upload_token(script_state(L), "", reason);
  lua_pushvalue(L, 2);
  lua::push<token_outcome>(L, 1);
  keep(L, id, -1);
  return 0;
}

// The time-out of a game state's token request. Upvalues: 1 the number,
// 2 the completion.
int token_timed_out(lua_State* L) {
  auto& s = lobby_state(L);
  if (auto it = s.tokens.find(lua_tointeger(L, lua_upvalueindex(1))); it != s.tokens.end()) {
    s.anchors.release(L, it->second);
    s.tokens.erase(it);
  }
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushboolean(L, false);
  lua_pushliteral(L, "timeout");
  return call_on(L, 2);
}

// The waiting call's operation in a game state: (number, reason, completion).
int ask_startup_state(lua_State* L) {
  auto& s = lobby_state(L);
  const lua_Integer number = lua_tointeger(L, 1);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 3);
  lua::push<token_timed_out>(L, 2);
  framework::timers::push_wait(L, 10000, -1);
  lua_pushvalue(L, 3);
  lua::push<answered_in_time>(L, 2);
  s.tokens[number] = s.anchors.hold(L, -1);
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "request_id");
  lua_pushvalue(L, 2);
  lua_setfield(L, -2, "reason");
  client(L).send_state_message(script_state(L), kTokenRequest, packed(L, -1));
  return 0;
}

// apply_token(reason) -> true, token, host, port | false, "timeout" |
// nil, error code. In a coroutine.
int apply_token(lua_State* L) {
  lua_settop(L, 1);
  auto& s = lobby_state(L);
  if (script_state(L).info().kind == host::StateKind::game) {
    lua_pushinteger(L, ++s.token_count);
    lua_insert(L, 1);
    lua_pushcfunction(L, lua::fn<ask_startup_state>);
  } else {
    lua_pushcfunction(L, lua::fn<ask_service>);
  }
  lua_insert(L, 1);
  return framework::await_call(L);
}

// After the service answered a game state's request. Stack: [sender,
// number, reason, the four values].
int send_token_answer(lua_State* L, int, lua_KContext) {
  lua_settop(L, 7);
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, 2);
  lua_setfield(L, -2, "request_id");
  lua_createtable(L, 4, 0);
  for (int i = 1; i <= 4; ++i) {
    lua_pushvalue(L, 3 + i);
    lua_rawseti(L, -2, i);
  }
  lua_setfield(L, -2, "result");
  client(L).send_state_message_to(script_state(L), lua_tointeger(L, 1), kTokenAnswer,
                                  packed(L, -1));
  return 0;
}

// The coroutine serving one request: (sender, number, reason).
int serve_token_request(lua_State* L) {
  lua_settop(L, 3);
  lua_pushcfunction(L, lua::fn<ask_service>);
  lua_pushvalue(L, 3);
  lua_pushcfunction(L, lua::fn<framework::await_call>);
  lua_insert(L, -3);
  return lua::call<send_token_answer>(L, 2, 4, 0);
}

// The startup state's handler of "_lobby_请求token" {request_id, reason}.
// The token goes to the requesting state alone, and only while the app
// runs with editor debugging.
int on_token_request(lua_State* L) {
  lua_settop(L, 1);
  if (!framework::editor_debugging(L)) {
    framework::log_line(L, host::Level::warn,
                        "upload token request refused: not an editor debugging run");
    return 0;
  }
  if (!lua_istable(L, 1)) return 0;
  lua_getfield(L, 1, "request_id");
  if (!lua_isinteger(L, -1)) return 0;
  lua_pushcfunction(L, lua::fn<serve_token_request>);
  lua_pushinteger(L, lobby_state(L).sender);
  lua_pushvalue(L, 2);
  lua_getfield(L, 1, "reason");
  framework::start_coroutine(L, 3);
  return 0;
}

// The handler of "_response_lobby_请求token" {request_id, result} in every
// state other than the startup state. Only the startup state answers: an
// answer from another state is not taken.
int on_token_answer(lua_State* L) {
  lua_settop(L, 1);
  auto& s = lobby_state(L);
  if (!client(L).is_startup_state(s.sender)) {
    framework::log_line(L, host::Level::warn,
                        "upload token answer refused: not from the startup state");
    return 0;
  }
  if (!lua_istable(L, 1)) return 0;
  lua_getfield(L, 1, "request_id");
  int is_integer = 0;
  const auto it = s.tokens.find(lua_tointegerx(L, -1, &is_integer));
  if (!is_integer || it == s.tokens.end()) return 0;
  lua_getfield(L, 1, "result");
  const int result = lua_gettop(L);
  s.anchors.take(L, it->second);
  s.tokens.erase(it);
  for (int i = 1; i <= 4; ++i) {
    if (lua_istable(L, result)) lua_rawgeti(L, result, i);
    else lua_pushnil(L);
  }
  return call_on(L, 4);
}

// ---- the replies ------------------------------------------------------------------

struct Reply {
  const char* callback;
  const char* line;
  int values;              // after the id
  unsigned json = 0;       // bit i: value i+1 is logged as JSON text
  bool status = false;     // logged with the id alone; the callback gets 0 first
  bool token = false;      // the publish-token service: logged without its values
};

constexpr std::array kReplies = {
    Reply{"on_can_reconnect_response", "是否可以重连返回 ", 3},
    Reply{"on_reconnect_response", "重连返回", 1},
    Reply{"on_cancel_reconnect_response", "取消重连返回", 1},
    Reply{"on_create_team_response", "创建队伍返回", 2},
    Reply{"on_join_team_response", "加入房间返回", 3, 0b110},
    Reply{"on_leave_team_response", "离开队伍返回", 1},
    Reply{"on_start_match_response", "匹配返回", 1},
    Reply{"on_cancel_match_response", "取消匹配返回", 1},
    Reply{"on_team_invite_response", "邀请返回", 2},
    Reply{"on_accept_invite_response", "接受邀请返回", 3, 0b110},
    Reply{"on_team_kick_user_response", "请求队伍踢人返回", 1},
    Reply{"on_join_middle_game_response", "加入中途局返回", 1},
    Reply{"on_user_current_status_response", "玩家当前信息返回", 1, 0, true},
    Reply{"on_upload_token_response", "upload token reply", 4, 0, false, true},
};

// (request id, values...)
template <std::size_t I>
int reply(lua_State* L) {
  constexpr const Reply& r = kReplies[I];
  lua_settop(L, 1 + r.values);
  std::string line = std::string(r.line) + '\t' + lua::to_text(L, 1);
  if (r.token) {
    line += '\t' + lua::to_text(L, 2);  // the outcome alone: the token stays out
  } else if (!r.status) {
    for (int i = 0; i < r.values; ++i) {
      line += '\t';
      line += (r.json >> i) & 1 ? framework::json::encode(L, 2 + i) : lua::to_text(L, 2 + i);
    }
  }
  framework::log_line(L, host::Level::info, line);
  int is_integer = 0;
  const host::RequestId id = lua_tointegerx(L, 1, &is_integer);
  if (!is_integer || !take(L, id)) return 0;
  lua_replace(L, 1);
  if constexpr (r.status) {
    lua_pushinteger(L, 0);
    lua_insert(L, 2);
    return call_on(L, 2);
  }
  return call_on(L, r.values);
}

template <std::size_t... I>
constexpr auto reply_callbacks(std::index_sequence<I...>) {
  return std::array<luaL_Reg, sizeof...(I) + 1>{luaL_Reg{kReplies[I].callback, lua::fn<reply<I>>}...,
                                                luaL_Reg{nullptr, nullptr}};
}

constexpr auto kReplyList = reply_callbacks(std::make_index_sequence<kReplies.size()>());

using C = host::LobbyClient;

}  // namespace

int request_upload_token(lua_State* L) { return apply_token(L); }

int cancel_reconnect(lua_State* L) { return plain_request<&C::cancel_reconnect, kCancelReconnect>(L); }

const luaL_Reg kRequestFunctions[] = {
    {"start_game", lua::fn<start_game>},
    {"is_sdk", lua::fn<is_sdk>},
    {"request_sdk_login", lua::fn<request_sdk_login>},
    {"can_reconnect", lua::fn<plain_request<&C::can_reconnect, kCanReconnect>>},
    {"reconnect", lua::fn<plain_request<&C::reconnect, kReconnect>>},
    {"can_reconnect_timeout", lua::fn<timed_request<&C::can_reconnect, kCanReconnect>>},
    {"reconnect_timeout", lua::fn<timed_request<&C::reconnect, kReconnect>>},
    {"cancel_reconnect", lua::fn<plain_request<&C::cancel_reconnect, kCancelReconnect>>},
    {"create_team", lua::fn<create_team>},
    {"leave_team", lua::fn<plain_request<&C::leave_team, kLeaveTeam>>},
    {"start_match", lua::fn<start_match>},
    {"cancel_match", lua::fn<plain_request<&C::cancel_match, kCancelMatch>>},
    {"team_invite", lua::fn<team_invite>},
    {"accept_invite", lua::fn<accept_invite>},
    {"team_kick_user", lua::fn<team_kick_user>},
    {"join_middle_game", lua::fn<join_game<false>>},
    {"quick_start_game", lua::fn<join_game<true>>},
    {"apply_token", lua::fn<apply_token>},
    {"user_current_status", lua::fn<plain_request<&C::user_current_status, kUserStatus>>},
    {"has_old_session", lua::fn<has_old_session>},
    {nullptr, nullptr},
};

const luaL_Reg* const kReplyCallbacks = kReplyList.data();

void register_token_handlers(lua_State* L) {
  auto& s = lobby_state(L);
  const bool startup = script_state(L).info().kind == host::StateKind::application;
  lua_pushcfunction(L, startup ? lua::fn<on_token_request> : lua::fn<on_token_answer>);
  add_handler(L, s.keys, startup ? kTokenRequest : kTokenAnswer, -1);
  lua_pop(L, 1);
}

}  // namespace lobby
