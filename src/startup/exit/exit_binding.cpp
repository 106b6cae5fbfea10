// The exit path. An exit outside a game starts its coroutine at once, one
// from a game from the next-frame queue; the coroutine asks (unless told
// not to) and then ends the app or returns to the lobby map. The return
// asks the lobby client to cancel the pending rejoin and goes on at its
// answer, or after 1000 ms without one.
#include "startup/exit/exit_binding.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "framework/base_table.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/confirm/confirm_binding.hpp"
#include "host/app_hooks.hpp"
#include "host/script_state.hpp"
#include "lobby/lobby/lobby_binding.hpp"
#include "lobby/modules.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/exit/exit_rules.hpp"
#include "startup/settings/model/model.hpp"

namespace startup::exit_path {

namespace {

namespace s = settings;

// How long the return waits for the answer to the cancel request.
constexpr double kCancelWaitMs = 1000;
constexpr int kLobbyWidth = 414;
constexpr int kLobbyHeight = 897;

struct ExitState {
  bool channel_dialog = false;  // the launch option `from` is "vy"
  bool inputs_registered = false;
  bool toggle_registered = false;
};

ExitState& exit_state(lua_State* L) { return host::ScriptState::of(L).data<ExitState>(); }
const host::Services& services(lua_State* L) { return host::ScriptState::of(L).services(); }
host::LobbyClient* lobby_client(lua_State* L) { return services(L).lobby; }

void info(lua_State* L, const std::string& text) { framework::log_line(L, host::Level::info, text); }
const char* yes_no(bool on) { return on ? "true" : "false"; }

// ---- the lobby's state, asked at the moment of use --------------------------------

bool in_game(lua_State* L) { return lobby_client(L) && lobby_client(L)->in_game(); }
bool switching(lua_State* L) { return lobby_client(L) && lobby_client(L)->switching(); }
bool guest_in_lobby(lua_State* L) {
  auto* c = lobby_client(L);
  return c && c->in_lobby_map() && c->is_guest();
}
std::string lobby_map(lua_State* L) {
  auto* c = lobby_client(L);
  return c && c->offers("lobby_map_name") ? c->lobby_map_name() : std::string();
}

// A global's text, read raw; none when it holds no text.
std::optional<std::string> global_text(lua_State* L, const char* name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushstring(L, name);
  std::optional<std::string> text;
  if (lua_rawget(L, -2) == LUA_TSTRING) text = lua::to_text(L, -1);
  lua_pop(L, 2);
  return text;
}

std::optional<std::string> game_option(lua_State* L) {
  const auto& args = services(L).args;
  if (!args.has("game")) return std::nullopt;
  return args.value("game");
}

bool return_rule(lua_State* L) {
  return returns_to_lobby(global_text(L, "CURRENT_MAP").value_or(""), lobby_map(L));
}

// ---- the dialog --------------------------------------------------------------------

bool shown(lua_State* L) {
  s::push_shown(L, "body_show");
  const bool on = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return on;
}

// The binds refreshed from the host whenever the dialog shows.
void refresh(lua_State* L) {
  info(L, "settings: check_status");
  const auto& app = services(L).app;
  const bool vsync = app.offers(host::AppBridge::Call::get_vsync) ? app.vsync() : s::flag(L, "vsync");
  s::mark(L, "frame_vsync_open_image", vsync);
  s::mark(L, "frame_vsync_close_image", !vsync);
  const bool full = s::host_fullscreen(L);
  s::mark(L, "resolution_fullscreen_image", full);
  s::mark(L, "resolution_window_image", !full);
  s::show_flag(L, "resolution_disable", full);
  s::show_flag(L, "game_settings_show", in_game(L));
  s::show_flag(L, "exit_game_show", true);
  s::show_flag(L, "upgrade_account_show", guest_in_lobby(L));
  s::show_flag(L, "exit_show", true);
}

int toggle(lua_State* L) {
  info(L, "settings: toggle");
  const bool now_shown = !shown(L);
  s::show_flag(L, "body_show", now_shown);
  if (now_shown) refresh(L);
  return 0;
}

int is_show(lua_State* L) {
  lua_pushboolean(L, shown(L));
  return 1;
}

// ---- ending the app, or returning to the lobby ----------------------------------------

void end_app(lua_State* L) {
  info(L, "没有lobby或者lobby不是app直接退了");
  services(L).app.exit();
}

// The return itself, once the cancel request was answered or not.
void go_back(lua_State* L) {
  auto& app = services(L).app;
  if (lower(lobby_map(L)) == "app") {
    if (app.offers(host::AppBridge::Call::set_screen_size)) app.set_screen_size(kLobbyWidth, kLobbyHeight, false);
    if (app.has_orientation_switch()) app.switch_orientation(false);
    info(L, "确认了大厅在APP担心没人处理分辨率，处理一下\t" + std::to_string(kLobbyWidth) + "\t" +
                std::to_string(kLobbyHeight));
  }
  if (auto* c = lobby_client(L)) c->return_to_lobby();
}

// Marks the return at upvalue 1 as gone on; false when it had gone on already.
bool take_turn(lua_State* L) {
  if (lua_getfield(L, lua_upvalueindex(1), "done") != LUA_TNIL) return false;
  lua_pop(L, 1);
  lua_pushboolean(L, true);
  lua_setfield(L, lua_upvalueindex(1), "done");
  return true;
}

// The answer to the cancel request (code, ...). Upvalue: the return's record.
int cancel_answered(lua_State* L) {
  const int top = lua_gettop(L);
  if (!take_turn(L)) return 0;
  info(L, "取消重连返回了,接下来返回大厅了\t" + lua::joined_text(L, 1, top));
  go_back(L);
  return 0;
}

// No answer in time. Upvalue: the return's record.
int cancel_unanswered(lua_State* L) {
  if (!take_turn(L)) return 0;
  framework::log_line(L, host::Level::warn,
                      "取消重连 " + std::to_string(static_cast<int>(kCancelWaitMs)) +
                          " ms 内没有回应, 照常返回大厅");
  go_back(L);
  return 0;
}

void return_to_lobby(lua_State* L) {
  info(L, "有lobby且lobby是app先断开重连再退");
  lua_newtable(L);
  const int record = lua_gettop(L);
  lua_pushcfunction(L, lua::fn<framework::timers::wait>);
  lua_pushnumber(L, kCancelWaitMs);
  lua_pushvalue(L, record);
  lua::push<cancel_unanswered>(L, 1);
  lua_call(L, 2, 0);
  lua_pushcfunction(L, lua::fn<lobby::cancel_reconnect>);
  lua_pushvalue(L, record);
  lua::push<cancel_answered>(L, 1);
  lua_call(L, 1, 0);
  lua_settop(L, record - 1);
}

void on_exit_lobby(lua_State* L) {
  info(L, "on_exit_lobby\t" + lobby_map(L) + "\t" + global_text(L, "TO_START_GAME_MAP").value_or("nil"));
  if (return_rule(L)) return_to_lobby(L);
  else end_app(L);
}

void exit_game(lua_State* L) {
  framework::push_game_facade(L);
  const int facade = lua_gettop(L);
  lua_pushcfunction(L, lua::fn<framework::events::event_notify>);
  lua_pushvalue(L, facade);
  lua_pushstring(L, "退出游戏返回大厅");
  lua_call(L, 2, 0);
  lua_settop(L, facade - 1);
  if (in_game(L)) {
    info(L, "关游戏的取消重连测试");
    if (return_rule(L)) return_to_lobby(L);
    else end_app(L);
  } else {
    end_app(L);
  }
  if (shown(L)) toggle(L);
}

// ---- the single exit -------------------------------------------------------------------

Situation situation(lua_State* L, bool from_game, bool ask) {
  return {.in_game = from_game, .show_confirm = ask, .game = game_option(L)};
}

// After the question (or at once without one): the answer on top.
// Context: 1 on the path from a game.
int after_question(lua_State* L, int, lua_KContext from_game) {
  if (!lua_toboolean(L, -1)) return 0;  // cancel: the exit ends here
  lua_settop(L, 0);
  const Situation now = situation(L, from_game != 0, false);
  if (now.game) info(L, "简易大厅，直接退出游戏");
  switch (plan(now).ending) {
    case Ending::forced_exit: services(L).app.force_exit(); break;
    case Ending::lobby: on_exit_lobby(L); break;
    case Ending::exit_game:
      if (!now.game) info(L, "确认退出了，lobby取消重连");
      exit_game(L);
      break;
  }
  return 0;
}

// The body of an exit's coroutine: (ask, from a game).
int exit_flow(lua_State* L) {
  const bool ask = lua_toboolean(L, 1);
  const bool from_game = lua_toboolean(L, 2);
  lua_settop(L, 0);
  const Plan p = plan(situation(L, from_game, ask));
  if (!p.question) {
    lua_pushboolean(L, true);
    return after_question(L, LUA_OK, from_game);
  }
  host::ScriptState::of(L).load(L, framework::module_names::confirm);
  lua_pushliteral(L, "");
  framework::confirm::set_title(L);
  lua_settop(L, 0);
  lua_createtable(L, 0, 2);
  lua_pushliteral(L, "#dddddd");
  lua_setfield(L, -2, "color");
  lua_pushinteger(L, 20);
  lua_setfield(L, -2, "size");
  framework::confirm::set_text_style(L);
  lua_settop(L, 0);
  lua_pushcfunction(L, lua::fn<framework::confirm::ask>);
  lua_pushstring(L, p.question);
  lua_pushstring(L, kOkText);
  return lua::call<after_question>(L, 2, 1, from_game ? 1 : 0);
}

void start_exit(lua_State* L, bool ask, bool from_game) {
  lua_pushcfunction(L, lua::fn<exit_flow>);
  lua_pushboolean(L, ask);
  lua_pushboolean(L, from_game);
  framework::start_coroutine(L, 2);
}

// Leaving outside a game.
void on_exit(lua_State* L, bool ask) {
  const bool channel = exit_state(L).channel_dialog;
  info(L, std::string("on_exit\t") + yes_no(channel));
  if (channel) {
    services(L).app.show_channel_exit_dialog();
    return;
  }
  start_exit(L, ask, false);
}

// Started from the next-frame queue. Upvalue: whether to ask.
int start_in_game(lua_State* L) {
  start_exit(L, lua_toboolean(L, lua_upvalueindex(1)), true);
  return 0;
}

void uniform_exit(lua_State* L, bool ask) {
  const bool game = in_game(L);
  info(L, std::string("退出函数检查is_game_state\t") + yes_no(game));
  if (!game) return on_exit(L, ask);
  lua_pushcfunction(L, lua::fn<framework::timers::next>);
  lua_pushboolean(L, ask);
  lua::push<start_in_game>(L, 1);
  lua_call(L, 1, 0);
}

// `show_confirm` false skips the question; anything else asks.
bool asks(lua_State* L, int index) { return !(lua_isboolean(L, index) && !lua_toboolean(L, index)); }

// ---- handlers --------------------------------------------------------------------------

// The dialog's exit buttons: always ask.
int exit_handler(lua_State* L) {
  uniform_exit(L, true);
  return 0;
}

int on_upgrade_account(lua_State* L) {
  s::broadcast(L, "账号升级", 0);
  if (shown(L)) toggle(L);
  return 0;
}

// "luaState广播" (key, record): the exit on "退出". A record that is
// missing or no table counts as the empty one, so the exit asks.
int on_state_message(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING || lua::to_view(L, 1) != "退出") return 0;
  info(L, "luaState广播 接受到了退出");
  bool ask = true;
  if (lua_istable(L, 2)) {
    lua_pushliteral(L, "show_confirm");
    lua_rawget(L, 2);
    ask = asks(L, -1);
    lua_pop(L, 1);
  }
  uniform_exit(L, ask);
  return 0;
}

// "按键-松开" (trigger, key name).
int on_key_release(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING || lua::to_view(L, 2) != "Escape") return 0;
  const bool desktop_or_web = framework::platform_is(L, "is_win") || framework::platform_is(L, "is_web");
  bool confirm_shown = false;
  if (desktop_or_web) {
    host::ScriptState::of(L).load(L, framework::module_names::confirm);
    lua_settop(L, 0);
    framework::confirm::is_show(L);
    confirm_shown = lua_toboolean(L, -1);
    lua_settop(L, 0);
  }
  switch (on_escape(desktop_or_web, confirm_shown, desktop_or_web && switching(L))) {
    case Escape::toggle: toggle(L); break;
    case Escape::ask_exit: on_exit(L, true); break;
    case Escape::nothing: break;
  }
  return 0;
}

}  // namespace

void read_launch_options(lua_State* L) {
  exit_state(L).channel_dialog = services(L).args.value("from") == "vy";
}

void register_inputs(lua_State* L) {
  auto& e = exit_state(L);
  if (e.inputs_registered) return;
  e.inputs_registered = true;
  host::ScriptState::of(L).load(L, lobby::module_names::lobby);
  lua_pushcfunction(L, lua::fn<lobby::register_event>);
  lua_pushstring(L, "luaState广播");
  lua::push<on_state_message>(L);
  lua_call(L, 2, 0);
  lua::push<on_key_release>(L);
  framework::events::on_game_event(L, "按键-松开");
}

void store_dialog_handlers(lua_State* L, int bind) {
  bind = lua_absindex(L, bind);
  lua::push<exit_handler>(L);
  lua_setfield(L, bind, "exit");
  lua::push<exit_handler>(L);
  lua_setfield(L, bind, "exit_game");
  lua::push<on_upgrade_account>(L);
  lua_setfield(L, bind, "on_upgrade_account");
}

void register_toggles(lua_State* L) {
  lua::push<toggle>(L);
  host::keep_app_hook(L, "test_show_settings", -1);
  lua_pop(L, 1);
  auto& e = exit_state(L);
  if (e.toggle_registered) return;
  e.toggle_registered = true;
  lua::push<toggle>(L);
  framework::events::on_broadcast(L, "切换设置界面");
}

void push_exports(lua_State* L) {
  lua_createtable(L, 0, 2);
  lua::push<toggle>(L);
  lua_setfield(L, -2, "toggle");
  lua::push<is_show>(L);
  lua_setfield(L, -2, "is_show");
}

}  // namespace startup::exit_path
