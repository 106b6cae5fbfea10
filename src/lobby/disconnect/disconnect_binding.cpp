// The disconnect and reconnect flows of a state. Each flow is a coroutine
// whose body is one native step function: every wait (a sleep, the next
// frame, a request with its time-out, a waiter that another flow may settle)
// is a waiting call made with the step function as its continuation, the
// step to go on with as its context, and the flow's values on the Lua stack.
// The flags and marks the flows share are this state's, kept natively; the
// three recovery flags are mirrored in the state's globals for scripts.
#include "lobby/disconnect/disconnect_binding.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/logging.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/confirm/confirm_binding.hpp"
#include "host/json_string.hpp"
#include "host/script_state.hpp"
#include "lobby/account/account_binding.hpp"
#include "lobby/disconnect/recovery_rules.hpp"
#include "lobby/lobby/lobby_binding.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lobby/modules.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace lobby {

namespace {

struct DisconnectState {
  lua::Anchors anchors;
  bool loaded = false;
  bool solving_lobby = false;        // IS_SOLVE_LOBBY_DISCONNECT
  bool solving_game = false;         // IS_SOLVE_GAME_DISCONNECT
  bool solving_login_error = false;  // IS_SOLVE_LOGIN_ERROR
  // A successful login was seen since the last wait for the entrance began.
  bool login_seen = false;
  bool ignore_next = false;  // the next loss of the game host is ignored
  bool rejoining = false;    // a rejoin is under way and its dialog shown
  // The entrance is known to be logged in: a successful login (here or, for
  // a game state, the startup state's) and no loss or failure since.
  bool entrance_logged_in = false;
  std::vector<int> waiters;  // anchors of the completions of waiting recoveries
  int stuck_loads = 0;
  // The startup state's answers: its logins on request, its pending
  // reconnect (an anchored timer) and whether that reconnect connected.
  disconnect::LoginDesk desk;
  int reconnect_timer = 0;
  bool reconnect_connecting = false;
};

DisconnectState& dstate(lua_State* L) { return host::ScriptState::of(L).data<DisconnectState>(); }

host::ScriptState& script_state(lua_State* L) { return host::ScriptState::of(L); }

bool startup_state(lua_State* L) {
  return script_state(L).info().kind == host::StateKind::application;
}

void info(lua_State* L, const std::string& text) {
  framework::log_line(L, host::Level::info, text);
}

void debug(lua_State* L, const std::string& text) {
  framework::log_line(L, host::Level::debug, text);
}

// ---- flags --------------------------------------------------------------------

enum class Flag { lobby, game, login_error };

void set_flag(lua_State* L, Flag flag, bool on) {
  auto& s = dstate(L);
  const char* global = "IS_SOLVE_LOBBY_DISCONNECT";
  bool* field = &s.solving_lobby;
  if (flag == Flag::game) {
    global = "IS_SOLVE_GAME_DISCONNECT";
    field = &s.solving_game;
  } else if (flag == Flag::login_error) {
    global = "IS_SOLVE_LOGIN_ERROR";
    field = &s.solving_login_error;
  }
  *field = on;
  lua_pushboolean(L, on);
  lua_setglobal(L, global);
}

bool any_flag(const DisconnectState& s) {
  return s.solving_lobby || s.solving_game || s.solving_login_error;
}

// ---- what the flows do ---------------------------------------------------------

// The broadcast `name` with the JSON text of its value, or none.
void broadcast(lua_State* L, const char* name, const char* value_json = nullptr) {
  std::string text = "[" + host::json_string(name);
  if (value_json) text += std::string(",") + value_json;
  text += "]";
  script_state(L).services().app.broadcast(text);
}

void dialog_text(lua_State* L, lua_CFunction op, const std::string& text) {
  lua_pushcfunction(L, op);
  lua::push(L, text);
  lua_call(L, 1, 0);
}

void show(lua_State* L, const std::string& text) {
  dialog_text(L, lua::fn<framework::confirm::show>, text);
}

void set_title(lua_State* L, const std::string& text) {
  dialog_text(L, lua::fn<framework::confirm::set_title>, text);
}

void hide(lua_State* L) {
  lua_pushcfunction(L, lua::fn<framework::confirm::hide>);
  lua_call(L, 0, 0);
}

// Resets the game network, then returns to the lobby map, counting why.
void return_to_lobby(lua_State* L, const char* why, bool reset_first) {
  if (reset_first) {
    info(L, "重置网络");
    client(L).reset_network();
  }
  script_state(L).services().statistics.send("return_to_lobby", why);
  client(L).return_to_lobby();
}

// ---- waiting calls --------------------------------------------------------------
// Each pushes a waiting function and its arguments and gives their count.

int push_sleep(lua_State* L, lua_Integer ms) {
  lua_pushcfunction(L, lua::fn<framework::co_sleep>);
  lua_pushinteger(L, ms);
  return 1;
}

int push_next_frame(lua_State* L) {
  lua_pushcfunction(L, lua::fn<framework::co_sleep_one_frame>);
  return 0;
}

// A request of the wrapper's with a time-out or delay in ms.
int push_request(lua_State* L, const char* name, lua_Integer ms) {
  push_function(L, kRequestFunctions, name);
  framework::wrap_waiting(L);
  lua_pushinteger(L, ms);
  return 1;
}

// The time-out of a waiter: settles it with false. Upvalues: 1 the
// completion, 2 its anchor.
int waiter_due(lua_State* L) {
  auto& s = dstate(L);
  const int slot = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
  const auto it = std::find(s.waiters.begin(), s.waiters.end(), slot);
  if (it != s.waiters.end()) {
    s.anchors.push(L, slot);
    const bool same = lua_rawequal(L, -1, lua_upvalueindex(1));
    lua_pop(L, 1);
    if (same) {  // not a later waiter in a reused slot
      s.waiters.erase(it);
      s.anchors.release(L, slot);
    }
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushboolean(L, false);
  lua_call(L, 1, 0);
  return 0;
}

// The operation of a waiter: (ms, completion). Another flow settles it with
// true (the connection is back, or that flow takes over); its time-out
// settles it with false; the first settling counts.
int make_waiter(lua_State* L) {
  const double ms = luaL_checknumber(L, 1);
  auto& s = dstate(L);
  const int slot = s.anchors.hold(L, 2);
  s.waiters.push_back(slot);
  lua_pushvalue(L, 2);
  lua_pushinteger(L, slot);
  lua::push<waiter_due>(L, 2);
  framework::timers::push_wait(L, ms, lua_gettop(L));
  return 0;
}

int push_waiter(lua_State* L, lua_Integer ms) {
  lua_pushcfunction(L, lua::fn<make_waiter>);
  framework::wrap_waiting(L);
  lua_pushinteger(L, ms);
  return 1;
}

// Settles every waiting recovery with true and empties the list.
void settle_waiters(lua_State* L) {
  auto& s = dstate(L);
  std::vector<int> slots;
  slots.swap(s.waiters);
  for (const int slot : slots) {
    s.anchors.take(L, slot);
    lua_pushboolean(L, true);
    lua_call(L, 1, 0);
  }
}

// The integer at `index`, or `otherwise` for anything else.
lua_Integer integer_or(lua_State* L, int index, lua_Integer otherwise) {
  int is_integer = 0;
  const lua_Integer value = lua_tointegerx(L, index, &is_integer);
  return is_integer ? value : otherwise;
}

// ---- the wait for the entrance ----------------------------------------------------

enum : lua_KContext { kEntranceDown, kLoginAwaited, kEntranceBack };

// Stack: [show_tips, tries].
int wait_entrance_k(lua_State* L, int, lua_KContext step) {
  auto& s = dstate(L);
  lua_settop(L, 2);
  const bool tips = lua_toboolean(L, 1);
  for (;;) {
    switch (step) {
      case kEntranceDown:
        if (!client(L).entrance_connected()) {
          const int tries = static_cast<int>(lua_tointeger(L, 2)) + 1;
          lua_pushinteger(L, tries);
          lua_replace(L, 2);
          broadcast(L, "重连entrance", "10");
          if (tips) show(L, disconnect::reconnect_text(tries));
          info(L, "wait_entrance_connect ==> entrance重连中");
          return lua::call<wait_entrance_k>(L, push_sleep(L, 1000), 0, kEntranceDown);
        }
        // No new login is awaited when this state is logged in, or the
        // entrance stayed connected and logged in.
        step = logged_in(L) || s.entrance_logged_in ? kEntranceBack : kLoginAwaited;
        break;
      case kLoginAwaited:
        if (!s.login_seen) {
          info(L, "wait_entrance_connect ==> 等待entrance登录");
          return lua::call<wait_entrance_k>(L, push_sleep(L, 500), 0, kLoginAwaited);
        }
        step = kEntranceBack;
        break;
      default:
        s.login_seen = false;
        if (tips) hide(L);
        return 1;  // the tries
    }
  }
}

// (show_tips) -> the number of tries; waits.
int wait_entrance(lua_State* L) {
  lua_settop(L, 1);
  lua_pushinteger(L, 0);
  dstate(L).login_seen = false;
  set_title(L, "提示");
  return wait_entrance_k(L, LUA_OK, kEntranceDown);
}

int push_wait_entrance(lua_State* L, bool tips) {
  lua_pushcfunction(L, lua::fn<wait_entrance>);
  lua_pushboolean(L, tips);
  return 1;
}

// ---- the lobby recovery ----------------------------------------------------------

enum : lua_KContext { kStart, kAskedOldSession, kOldSession, kWaited, kNextFrame };

int lobby_recovery_k(lua_State* L, int, lua_KContext step) {
  switch (step) {
    case kStart:
      set_flag(L, Flag::lobby, true);
      info(L, "准备重新进大厅局...");
      lua_settop(L, 0);
      return lua::call<lobby_recovery_k>(L, push_wait_entrance(L, false), 0, kAskedOldSession);
    case kAskedOldSession:
      lua_settop(L, 0);
      return lua::call<lobby_recovery_k>(L, push_request(L, "has_old_session", 200), 1,
                                         kOldSession);
    case kOldSession: {
      const bool old = lua_toboolean(L, -1);
      debug(L, std::string("has old session\t") + (old ? "true" : "false"));
      if (old) {
        set_flag(L, Flag::lobby, false);
        return 0;
      }
      lua_settop(L, 0);
      return lua::call<lobby_recovery_k>(L, push_waiter(L, 2000), 1, kWaited);
    }
    case kWaited:
      if (lua_toboolean(L, -1)) {
        debug(L, "已经重连, 本次不尝试继续重连");
        set_flag(L, Flag::lobby, false);
        return 0;
      }
      info(L, "下一帧发起连接，重置下网络");
      lua_settop(L, 0);
      return lua::call<lobby_recovery_k>(L, push_next_frame(L), 0, kNextFrame);
    default:
      return_to_lobby(L, "on_lobby_disconnect", true);
      set_flag(L, Flag::lobby, false);
      return 0;
  }
}

int lobby_recovery(lua_State* L) { return lobby_recovery_k(L, LUA_OK, kStart); }

// ---- the game recovery -----------------------------------------------------------

enum : lua_KContext {
  kGameStart,
  kGameWait,
  kGameWaited,
  kGameReset,
  kCanRejoin,
  kRejoined,
  kCheckNetwork,
};

// The time-out path: the network is checked on the next frame.
int game_timed_out(lua_State* L);

int game_recovery_k(lua_State* L, int, lua_KContext step) {
  auto& s = dstate(L);
  switch (step) {
    case kGameStart:
      set_flag(L, Flag::game, true);
      luaL_traceback(L, L, nullptr, 0);
      debug(L, "inside on game2 disconnect\t" + lua::to_text(L, -1));
      lua_settop(L, 0);
      return lua::call<game_recovery_k>(L, push_wait_entrance(L, true), 0, kGameWait);
    case kGameWait:
      lua_settop(L, 0);
      return lua::call<game_recovery_k>(L, push_waiter(L, 3000), 1, kGameWaited);
    case kGameWaited:
      if (lua_toboolean(L, -1)) {
        debug(L, "已经重连, 本次不尝试继续重连");
        set_flag(L, Flag::game, false);
        return 0;
      }
      info(L, "还没等到重连, 那就下一帧发起连接，重置下网络");
      lua_settop(L, 0);
      return lua::call<game_recovery_k>(L, push_next_frame(L), 0, kGameReset);
    case kGameReset:
      info(L, "重置网络");
      client(L).reset_network();
      settle_waiters(L);  // this recovery takes over
      info(L, "检测下是否可能重连");
      lua_settop(L, 0);
      return lua::call<game_recovery_k>(L, push_request(L, "can_reconnect_timeout", 1000), 3,
                                        kCanRejoin);
    case kCanRejoin: {
      const lua_Integer code = integer_or(L, 1, 1);
      if (code == 0 && lua_toboolean(L, 2)) {
        info(L, "准备重连游戏");
        s.rejoining = true;
        set_title(L, "提示");
        show(L, "连接服务器 ...");
        lua_settop(L, 0);
        return lua::call<game_recovery_k>(L, push_request(L, "reconnect_timeout", 1000), 1,
                                          kRejoined);
      }
      if (code == -1) {
        info(L, "can_reconnect_timeout超时，下一帧重新检测网络");
        return game_timed_out(L);
      }
      break;  // the return path
    }
    case kRejoined: {
      const lua_Integer code = integer_or(L, -1, 1);
      if (code == 0) {
        info(L, "重连成功");
        set_flag(L, Flag::game, false);
        return 0;  // the dialog stays until the game connection hides it
      }
      if (code == -1) {
        info(L, "reconnect超时，下一帧重新检测网络");
        return game_timed_out(L);
      }
      info(L, "重连失败");
      break;  // the return path
    }
    case kCheckNetwork:
      client(L).check_network();
      return 0;
    default:
      return 0;
  }
  info(L, "游戏已经结束，回到大厅局");
  return_to_lobby(L, "on_game_disconnect", false);
  set_flag(L, Flag::game, false);
  return 0;
}

int game_timed_out(lua_State* L) {
  set_flag(L, Flag::game, false);
  lua_settop(L, 0);
  return lua::call<game_recovery_k>(L, push_next_frame(L), 0, kCheckNetwork);
}

int game_recovery(lua_State* L) { return game_recovery_k(L, LUA_OK, kGameStart); }

// ---- the login-error flow --------------------------------------------------------

// Stack: [code].
int login_error_k(lua_State* L, int, lua_KContext step) {
  if (step == 0) {
    set_flag(L, Flag::login_error, true);
    show(L, disconnect::login_error_text(integer_or(L, 1, -1)) + ", 正在返回大厅...");
    lua_settop(L, 0);
    return lua::call<login_error_k>(L, push_wait_entrance(L, false), 0, 1);
  }
  return_to_lobby(L, "on_login_error", false);
  hide(L);
  set_flag(L, Flag::login_error, false);
  return 0;
}

int login_error_flow(lua_State* L) { return login_error_k(L, LUA_OK, 0); }

void start_flow(lua_State* L, lua_CFunction body, int nargs) {
  lua_pushcfunction(L, body);
  lua_insert(L, -(nargs + 1));
  framework::start_coroutine(L, nargs);
}

void start_lobby_recovery(lua_State* L) {
  if (dstate(L).solving_lobby) return;
  start_flow(L, lua::fn<lobby_recovery>, 0);
}

void start_game_recovery(lua_State* L) {
  if (dstate(L).solving_game) return;
  start_flow(L, lua::fn<game_recovery>, 0);
}

// ---- lobby events ---------------------------------------------------------------

// "建立游戏连接"
int on_game_connected(lua_State* L) {
  auto& s = dstate(L);
  if (s.rejoining) {
    s.rejoining = false;
    hide(L);
  }
  settle_waiters(L);
  return 0;
}

// "断开游戏连接"
int on_game_lost(lua_State* L) {
  auto& s = dstate(L);
  host::LobbyClient& c = client(L);
  if (c.switching() || c.in_no_state() || s.ignore_next) {
    info(L, "正常断线，什么也不做");
    s.ignore_next = false;
    return 0;
  }
  if (in_game(L)) {
    info(L, "与游戏的 host 断开连接.");
    start_game_recovery(L);
  } else {
    info(L, "与大厅的 host 断开连接.");
    start_lobby_recovery(L);
  }
  return 0;
}

void send_connect_fail(lua_State* L, const char* where) {
  script_state(L).services().statistics.send(
      "connect_fail", host::Record{{"code", std::int64_t{0}}, {"type", std::string(where)}});
}

// "游戏连接失败": never ignored.
int on_game_failed(lua_State* L) {
  if (in_game(L)) {
    info(L, "与游戏的 host 连接失败.");
    send_connect_fail(L, "game");
    start_game_recovery(L);
  } else {
    info(L, "与大厅的 host 连接失败.");
    send_connect_fail(L, "lobby");
    start_lobby_recovery(L);
  }
  return 0;
}

// "游戏登录异常" (code)
int on_game_login_error(lua_State* L) {
  lua_settop(L, 1);
  start_flow(L, lua::fn<login_error_flow>, 1);
  return 0;
}

// The retry of a failed login, 100 ms after it.
int ask_login(lua_State* L) {
  broadcast(L, "登录entrance");
  return 0;
}

// "登录" (code, ...): the login watch.
int on_login(lua_State* L) {
  auto& s = dstate(L);
  const lua_Integer code = integer_or(L, 1, -1);
  s.entrance_logged_in = code == 0;
  s.desk.settle();
  if (s.login_seen) return 0;
  if (code == 0) {
    s.login_seen = true;
  } else if (disconnect::login_retried(code)) {
    lua::push<ask_login>(L);
    framework::timers::push_wait(L, 100, lua_gettop(L));
    lua_pop(L, 2);
  }
  return 0;
}

// "断开连接", "连接错误", "异地登录": the entrance's login is gone, and a
// login in flight gets no answer.
int on_entrance_lost(lua_State* L) {
  auto& s = dstate(L);
  s.entrance_logged_in = false;
  s.desk.settle();
  s.reconnect_connecting = false;
  return 0;
}

// A login through the account record, unless one is pending.
void desk_login(lua_State* L) {
  if (!dstate(L).desk.ask(script_state(L).services().clock.monotonic_ms())) {
    debug(L, "登录entrance: a login is pending");
    return;
  }
  lua_pushcfunction(L, lua::fn<send_login>);
  lua_call(L, 0, 0);
}

// "已连接" in the startup state: a reconnect it made logs in again.
int on_entrance_connected(lua_State* L) {
  auto& s = dstate(L);
  s.desk.settle();
  if (!s.reconnect_connecting) return 0;
  s.reconnect_connecting = false;
  desk_login(L);
  return 0;
}

// "进入前台"
int on_foreground(lua_State* L) {
  if (!any_flag(dstate(L))) client(L).check_network();
  return 0;
}

// ---- the stuck-loading check --------------------------------------------------

bool loading_stuck(lua_State* L) {
  host::LobbyClient& c = client(L);
  return c.switching() && !c.game_started();
}

int stuck_confirmed(lua_State* L) {
  auto& s = dstate(L);
  if (any_flag(s) || !loading_stuck(L)) return 0;
  info(L, "检测到卡loading or 游戏返回大厅，尝试重新检测网络");
  ++s.stuck_loads;
  client(L).check_network();
  return 0;
}

int stuck_probe(lua_State* L) {
  if (!loading_stuck(L)) return 0;
  lua::push<stuck_confirmed>(L);
  framework::timers::push_wait(L, 2000, lua_gettop(L));
  return 0;
}

// ---- the startup state's answers -------------------------------------------------

int reconnect_due(lua_State* L) {
  auto& s = dstate(L);
  if (s.reconnect_timer) {
    s.anchors.release(L, s.reconnect_timer);
    s.reconnect_timer = 0;
  }
  host::LobbyClient& c = client(L);
  if (c.entrance_connected()) return 0;
  s.reconnect_connecting = true;
  c.connect_entrance();
  return 0;
}

// "重连entrance" (delay in ms): a reconnect after the delay, in place of a
// pending one.
void schedule_reconnect(lua_State* L, int delay) {
  auto& s = dstate(L);
  const double ms = lua_type(L, delay) == LUA_TNUMBER ? lua_tonumber(L, delay) : 5000;
  info(L, "重连entrance\t" + lua::to_text(L, delay));
  if (client(L).entrance_connected()) return;
  if (s.reconnect_timer) {
    s.anchors.push(L, s.reconnect_timer);
    framework::timers::remove(L, lua_gettop(L));
    lua_pop(L, 1);
    s.anchors.release(L, s.reconnect_timer);
    s.reconnect_timer = 0;
  }
  lua::push<reconnect_due>(L);
  framework::timers::push_wait(L, ms, lua_gettop(L));
  s.reconnect_timer = s.anchors.hold(L, -1);
  lua_pop(L, 2);
}

// "广播" (trigger, name, values...)
int on_broadcast(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string_view name = lua::to_view(L, 2);
  if (name == "忽略下次游戏断线") {
    dstate(L).ignore_next = true;
  } else if (startup_state(L) && name == "登录entrance") {
    desk_login(L);
  } else if (startup_state(L) && name == "重连entrance") {
    lua_settop(L, 3);
    schedule_reconnect(L, 3);
  }
  return 0;
}

// A game state's "同步账号信息返回" (record): the startup state's login,
// current while the entrance is connected.
int on_login_synced(lua_State* L) {
  bool known = false;
  if (lua_istable(L, 1)) {
    lua_getfield(L, 1, "user_id");
    known = !lua_isnil(L, -1);
    lua_pop(L, 1);
  }
  if (known && client(L).entrance_connected()) dstate(L).entrance_logged_in = true;
  return 0;
}

void subscribe(lua_State* L) {
  add_native_handler(L, "建立游戏连接", lua::fn<on_game_connected>);
  add_native_handler(L, "断开游戏连接", lua::fn<on_game_lost>);
  add_native_handler(L, "游戏连接失败", lua::fn<on_game_failed>);
  add_native_handler(L, "游戏登录异常", lua::fn<on_game_login_error>);
  add_native_handler(L, "登录", lua::fn<on_login>);
  add_native_handler(L, "进入前台", lua::fn<on_foreground>);
  for (const char* lost : {"断开连接", "连接错误", "异地登录"}) {
    add_native_handler(L, lost, lua::fn<on_entrance_lost>);
  }
  if (startup_state(L)) add_native_handler(L, "已连接", lua::fn<on_entrance_connected>);

  lua_pushcfunction(L, lua::fn<framework::events::event_register>);
  framework::push_game_facade(L);
  lua_pushstring(L, "广播");
  lua::push<on_broadcast>(L);
  lua_call(L, 3, 0);

  if (script_state(L).info().kind == host::StateKind::game) {
    push_function(L, kMessageFunctions, "register_luaState_event");
    lua_pushstring(L, "同步账号信息返回");
    lua::push<on_login_synced>(L);
    lua_call(L, 2, 0);
  }

  if (script_state(L).services().lobby && client(L).offers("game_started")) {
    lua_pushcfunction(L, lua::fn<framework::timers::loop>);
    lua_pushinteger(L, 2000);
    lua::push<stuck_probe>(L);
    lua_call(L, 2, 0);
  }
}

}  // namespace

int open_disconnect(lua_State* L) {
  auto& state = script_state(L);
  auto& s = dstate(L);
  state.load(L, framework::module_names::console);
  state.load(L, framework::module_names::confirm);
  state.load(L, module_names::lobby);
  state.load(L, module_names::account);
  if (!s.loaded) {
    s.loaded = true;
    for (const Flag flag : {Flag::lobby, Flag::game, Flag::login_error}) set_flag(L, flag, false);
    subscribe(L);
  }
  return 0;
}

}  // namespace lobby
