#include "startup/launcher/entrance_binding.hpp"

#include <cmath>
#include <string>

#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/logging.hpp"
#include "framework/timer/timer_binding.hpp"
#include "lobby/ip/ip.hpp"
#include "lobby/ip/ip_binding.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lobby/modules.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/launcher/launcher_state.hpp"
#include "startup/launcher/login_rules.hpp"
#include "startup/start_page/page_parts.hpp"

namespace startup::entrance {

namespace {

using namespace launcher_support;

constexpr double kDefaultDelay = 5000;
// A requested delay beyond a day is taken as a day.
constexpr double kLongestDelay = 86400000;
constexpr const char* kMismatch = "entrance ip 和 script 环境不匹配，重新启动";

// The text form of a host's value: a text or a number as it is, else "".
std::string host_text(lua_State* L, int index) {
  const int type = lua_type(L, index);
  return type == LUA_TSTRING || type == LUA_TNUMBER ? std::string(lua::to_view(L, index)) : std::string();
}

// The address mismatch, in a coroutine: [address]. The message, its button,
// then the scripts reload from that address's update folder.
int mismatch_k(lua_State* L, int, lua_KContext step) {
  if (step == 0) {
    framework::log_line(L, host::Level::warn, std::string(kMismatch) + " ...");
    state_of(L).load_module(L, framework::module_names::confirm);
    lua_getfield(L, -1, "message");
    lua_remove(L, -2);
    lua_pushstring(L, kMismatch);
    return lua::call<mismatch_k>(L, 1, 0, 1);
  }
  lua_settop(L, 1);
  state_of(L).load_module(L, framework::module_names::restart);
  lua_getfield(L, -1, "run");
  lua_remove(L, -2);
  state_of(L).load_module(L, framework::module_names::updater_entry);
  lua_pushvalue(L, 1);
  lua_call(L, 2, 0);
  return 0;
}

int mismatch(lua_State* L) { return mismatch_k(L, LUA_OK, 0); }

// Connect to the entrance.
void connect(lua_State* L) {
  const auto& s = services(L);
  if (s.args.has("local_test")) return;
  lua_getglobal(L, "LOBBY_MAP");
  info(L, "LOBBY_MAP : " + host_text(L, -1));
  lua_pop(L, 1);
  const std::string ip = lobby::entrance_address(L);
  const auto environment = s.environment.environment_string();
  info(L, "entrance IP : " + ip);
  info(L, "script env : " + environment.value_or(""));
  if (ip.empty() || !lobby::ip::acceptable(ip)) {
    framework::log_line(L, host::Level::error, "entrance IP 不可用, 不连接 entrance");
    return;
  }
  if (!environment) {
    info(L, "没有 script 环境, 不检查 entrance IP");
  } else if (environment->find(ip) == std::string::npos) {
    lua_pushcfunction(L, lua::fn<mismatch>);
    lua::push(L, ip);
    framework::start_coroutine(L, 1);
    return;
  }
  if (launcher(L).entrance_connected) {
    info(L, "检测到已经连接上 entrance!, 不用真的重连了");
    return;
  }
  lobby::client(L).connect_entrance();
}

// Connect immediately to the current address.
void connect_now(lua_State* L) {
  lobby::client(L).set_entrance_address(lobby::entrance_address(L));
  connect(L);
}

int connect_next_frame(lua_State* L) {
  connect_now(L);
  return 0;
}

void remove_pending(lua_State* L) {
  auto& l = launcher(L);
  if (l.reconnect_timer == 0) return;
  l.anchors.push(L, l.reconnect_timer);
  framework::timers::remove(L, lua_gettop(L));
  lua_pop(L, 1);
  l.anchors.release(L, l.reconnect_timer);
  l.reconnect_timer = 0;
}

int reconnect_due(lua_State* L) {
  auto& l = launcher(L);
  if (l.reconnect_timer != 0) {
    l.anchors.release(L, l.reconnect_timer);
    l.reconnect_timer = 0;
  }
  // F8 since the request: nothing more.
  if (!l.need_reconnect) return 0;
  info(L, "重连entrance ...");
  connect_now(L);
  return 0;
}

// Reconnect after `ms`, in place of a pending reconnect.
void reconnect(lua_State* L, double ms) {
  auto& l = launcher(L);
  if (!l.need_reconnect) return;
  set_page_text(L, "error_message", "正在重新加载，请稍后 ...");
  remove_pending(L);
  lua::push<reconnect_due>(L);
  framework::timers::push_wait(L, ms, lua_gettop(L));
  l.reconnect_timer = l.anchors.hold(L, -1);
  lua_pop(L, 2);
}

// "已连接"
int on_connected(lua_State* L) {
  auto& l = launcher(L);
  if (l.entrance_connected) return 0;
  info(L, "连接 entrance 成功");
  notice(L, "连接成功");
  l.entrance_connected = true;
  set_global_flag(L, "ENTRANCE_CONNECTED", true);
  broadcast(L, "连接到entrance");
  call_module(L, lobby::module_names::account, "is_during_sdk_login", 0, 1);
  const bool store_login = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (store_login) return 0;
  call_module(L, lobby::module_names::account, "get_login_state", 0, 1);
  const bool chosen = lua_isinteger(L, -1) && lua_tointeger(L, -1) == 1;
  lua_pop(L, 1);
  if (is(L, "is_win") || !services(L).args.has("game") || chosen) {
    launcher_support::login(L);
    return 0;
  }
  lua_pushcfunction(L, lua::fn<update_when_needed>);
  framework::start_coroutine(L, 0);
  return 0;
}

// "断开连接"
int on_disconnected(lua_State* L) {
  auto& l = launcher(L);
  notice(L, "断开服务器连接");
  l.entrance_connected = false;
  set_global_flag(L, "ENTRANCE_CONNECTED", false);
  l.start_game = false;
  info(L, "断开服务器连接");
  lua_settop(L, 0);
  lua_pushcfunction(L, lua::fn<start_page::CreateAndGetReconnectPanel>);
  for (int i = 0; i < 6; ++i) lua_pushnil(L);
  lua_pushboolean(L, 1);
  lua_call(L, 7, 0);
  l.desk.settle();
  reconnect(L, kDefaultDelay);
  return 0;
}

// "连接错误" (error code, message)
int on_connect_error(lua_State* L) {
  lua_settop(L, 2);
  const std::string text = login::connect_error_text(host_text(L, 1), host_text(L, 2));
  notice(L, text);
  info(L, text);
  launcher(L).desk.settle();
  reconnect(L, kDefaultDelay);
  return 0;
}

// "重连entrance" (delay): a number from another state, checked.
int on_reconnect_request(lua_State* L) {
  lua_settop(L, 1);
  info(L, "will reconnect entrance with delay: " + lua::to_text(L, 1));
  double ms = kDefaultDelay;
  if (lua_type(L, 1) == LUA_TNUMBER) {
    const double asked = lua_tonumber(L, 1);
    if (std::isfinite(asked) && asked >= 0) ms = std::min(asked, kLongestDelay);
  }
  reconnect(L, ms);
  return 0;
}

// F8, in a coroutine: the update stops (which may wait), then reconnects
// stop for good and the lobby client disconnects.
int f8_k(lua_State* L, int, lua_KContext step) {
  if (step == 0) {
    state_of(L).load_module(L, framework::module_names::updater_entry);
    lua_getfield(L, -1, "stop");
    lua_insert(L, -2);
    return lua::call<f8_k>(L, 1, 0, 1);
  }
  auto& l = launcher(L);
  l.need_reconnect = false;
  l.res_update_ready = false;
  set_global_flag(L, "NEED_CHECK_MAP", true);
  remove_pending(L);
  info(L, "f8 pressed, change on start game button");
  evaluate_start_state(L);
  lobby::client(L).disconnect();
  return 0;
}

int f8(lua_State* L) { return f8_k(L, LUA_OK, 0); }

// "按键-按下" (trigger, key)
int on_key_down(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING || lua::to_view(L, 2) != "F8") return 0;
  lua_pushcfunction(L, lua::fn<f8>);
  framework::start_coroutine(L, 0);
  return 0;
}

}  // namespace

void connect_at_next_frame(lua_State* L) {
  if (services(L).args.has("local_test")) return;
  lua_pushcfunction(L, lua::fn<framework::timers::next>);
  lua::push<connect_next_frame>(L);
  lua_call(L, 1, 0);
}

void register_lobby_handlers(lua_State* L) {
  lobby::add_native_handler(L, "已连接", lua::fn<on_connected>);
  lobby::add_native_handler(L, "断开连接", lua::fn<on_disconnected>);
  lobby::add_native_handler(L, "连接错误", lua::fn<on_connect_error>);
}

void register_reconnect_request(lua_State* L) {
  lua::push<on_reconnect_request>(L);
  framework::events::on_broadcast(L, "重连entrance");
}

void register_f8(lua_State* L) {
  lua::push<on_key_down>(L);
  framework::events::on_game_event(L, "按键-按下");
}

}  // namespace startup::entrance
