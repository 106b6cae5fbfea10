#include "startup/launcher/login_binding.hpp"

#include <string>
#include <utility>

#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/timer/timer_binding.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lobby/modules.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/launcher/launcher_state.hpp"
#include "startup/launcher/login_rules.hpp"
#include "startup/start_page/page_parts.hpp"

namespace startup::login {

namespace {

using namespace launcher_support;

constexpr const char* kAgreement = "请先阅读并勾选同意协议~";

void call_account(lua_State* L, const char* name, int nargs = 0, int results = 0) {
  call_module(L, lobby::module_names::account, name, nargs, results);
}

bool saved_choice(lua_State* L) {
  call_account(L, "get_login_state", 0, 1);
  const bool saved = lua_isinteger(L, -1) && lua_tointeger(L, -1) == 1;
  lua_pop(L, 1);
  return saved;
}

// Shows (true) or hides the login buttons and the agreement row.
void show_choice(lua_State* L, bool on) {
  set_page_flag(L, "login_show", on);
  set_page_flag(L, "protocol_show", on);
  set_page_flag(L, "enter_show", !on);
}

// The body of a coroutine: [toast or nil, message]. The toast, then the
// modal message, waiting for its button.
int tell(lua_State* L) {
  lua_settop(L, 2);
  if (lua_type(L, 1) == LUA_TSTRING) notice(L, std::string(lua::to_view(L, 1)));
  state_of(L).load_module(L, framework::module_names::confirm);
  lua_getfield(L, -1, "message");
  lua_remove(L, -2);
  lua_pushvalue(L, 2);
  return lua::call<lua::no_results>(L, 1, 0, 0);
}

void tell_in_coroutine(lua_State* L, const std::string* toast, const std::string& message) {
  lua_pushcfunction(L, lua::fn<tell>);
  if (toast) lua::push(L, *toast);
  else lua_pushnil(L);
  lua::push(L, message);
  framework::start_coroutine(L, 2);
}

// ---- the page's callbacks --------------------------------------------------------

int on_protocol_click(lua_State* L) {
  auto& l = launcher(L);
  l.protocol = !l.protocol;
  set_page_text(L, "protocol_image", l.protocol ? "image/协议选中.png" : "image/协议未选中.png");
  return 0;
}

bool agreed(lua_State* L) {
  if (launcher(L).protocol) return true;
  tell_in_coroutine(L, nullptr, kAgreement);
  return false;
}

int on_store_click(lua_State* L) {
  if (!agreed(L)) return 0;
  set_page_text(L, "click_anywhere_start_text", "等待Ferrow返回");
  launcher(L).chosen_login = true;
  call_account(L, "mark_login_next_success");
  call_account(L, "sdk_login");
  return 0;
}

int on_guest_click(lua_State* L) {
  if (!agreed(L)) return 0;
  if (!is(L, "is_win") && services(L).args.has("game")) return 0;
  launcher(L).chosen_login = true;
  call_account(L, "mark_login_next_success");
  launcher_support::login(L);
  return 0;
}

int do_nothing(lua_State*) { return 0; }

// ---- replies -------------------------------------------------------------------

// Adds `kcp` by the parity of the user id at `index`.
void choose_kcp(lua_State* L, int index) {
  std::optional<bool> odd;
  if (lua_isinteger(L, index)) odd = (lua_tointeger(L, index) & 1) != 0;
  else if (lua_type(L, index) == LUA_TNUMBER) odd = odd_user_id(lua_tonumber(L, index));
  else if (lua_type(L, index) == LUA_TSTRING) odd = odd_user_id(lua::to_view(L, index));
  if (!odd) return;
  const std::string strategy = *odd ? "1" : "0";
  services(L).args.add("kcp", strategy);
  info(L, "use kcp strategy " + strategy);
  services(L).statistics.send("abtest", "kcp_strategy_" + strategy);
}

// The user's login is settled.
void settle(lua_State* L) {
  evaluate_start_state(L);
  call_account(L, "save");
  show_choice(L, false);
  launcher(L).login_success = true;
}

int logout_page_due(lua_State* L) {
  show_choice(L, true);
  set_page_text(L, "loading_text", "");
  set_page_flag(L, "loading_panel_show", false);
  return 0;
}

// Back on the start page after a logout: the start panel says so, and the
// login choice comes 300 ms later.
void logout_page(lua_State* L) {
  launcher(L).is_logout = false;
  set_page_flag(L, "login", false);
  lua::push<do_nothing>(L);
  start_page::set_bind(L, "on_start_game", -1);
  lua_pop(L, 1);
  set_page_text(L, "click_anywhere_start_text", "已登出");
  lua::push<logout_page_due>(L);
  framework::timers::push_wait(L, 300, lua_gettop(L));
  lua_pop(L, 2);
}

void show_failure(lua_State* L, lua_Integer code, int code_index) {
  const int type = lua_type(L, code_index);
  const std::string code_text =
      type == LUA_TNUMBER || type == LUA_TSTRING ? std::string(lua::to_view(L, code_index)) : std::string();
  if (const auto texts = failure_texts(code, code_text)) tell_in_coroutine(L, &texts->toast, texts->message);
}

// "登录" (error code, user id, login id, user name, login way)
int on_login(lua_State* L) {
  lua_settop(L, 5);
  auto& l = launcher(L);
  l.desk.settle();
  choose_kcp(L, 2);
  int is_integer = 0;
  const lua_Integer read = lua_tointegerx(L, 1, &is_integer);
  const lua_Integer code = is_integer ? read : -1;
  const bool chosen = std::exchange(l.chosen_login, false);
  if (l.is_logind) {
    // A later reply: only a success settles the login.
    if (code == 0) {
      settle(L);
      if (l.is_logout) logout_page(L);
      else evaluate_start_state(L);
      return 0;
    }
    show_failure(L, code, 1);
    // After a logout the user chooses again.
    if (l.is_logout) logout_page(L);
    return 0;
  }
  if (code != 0) {
    show_failure(L, code, 1);
    return 0;
  }
  set_page_text(L, "error_message", "");
  l.is_logind = true;
  lua_getglobal(L, "NEED_CHECK_MAP");
  const bool update_due = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (update_due) {
    lua_pushcfunction(L, lua::fn<update_when_needed>);
    framework::start_coroutine(L, 0);
  } else if (chosen) {
    // The user chose this login after the update ran without one.
    settle(L);
    evaluate_start_state(L);
  }
  return 0;
}

// "异地登录", in a coroutine: the message with the account's user name, its
// button, then the lobby client is reset and the start panel comes back.
int elsewhere_k(lua_State* L, int, lua_KContext step) {
  if (step == 0) {
    call_account(L, "get_user_name", 0, 1);
    const int type = lua_type(L, -1);
    const std::string name =
        type == LUA_TSTRING || type == LUA_TNUMBER ? std::string(lua::to_view(L, -1)) : std::string();
    lua_pop(L, 1);
    state_of(L).load_module(L, framework::module_names::confirm);
    lua_getfield(L, -1, "message");
    lua_remove(L, -2);
    lua::push(L, "检测到账号 " + name + " 在异地登录");
    return lua::call<elsewhere_k>(L, 1, 0, 1);
  }
  lobby::client(L).reset();
  launcher(L).need_relogin = true;
  set_page_flag(L, "login", true);
  set_page_flag(L, "loading", false);
  auto& app = services(L).app;
  if (app.offers_ui_sound()) app.play_ui_sound("Audio/newUI/click");
  set_page_flag(L, "login_show", false);
  return 0;
}

int elsewhere(lua_State* L) { return elsewhere_k(L, LUA_OK, 0); }

int on_login_elsewhere(lua_State* L) {
  launcher(L).desk.settle();
  lua_pushcfunction(L, lua::fn<elsewhere>);
  framework::start_coroutine(L, 0);
  return 0;
}

// "back_to_startup": the account logs out, which logs in as a guest.
int on_back_to_startup(lua_State* L) {
  auto& l = launcher(L);
  l.desk.ask(services(L).clock.monotonic_ms());  // the logout's guest login is the launcher's
  call_account(L, "logout");
  l.is_logout = true;
  return 0;
}

int on_login_request(lua_State* L) {
  launcher_support::login(L);
  return 0;
}

void store(lua_State* L, const char* key, lua_CFunction callback) {
  lua_pushcfunction(L, callback);
  start_page::set_bind(L, key, -1);
  lua_pop(L, 1);
}

}  // namespace

void store_callbacks(lua_State* L) {
  store(L, "protocol_click", lua::fn<on_protocol_click>);
  store(L, "ferrow_click", lua::fn<on_store_click>);
  store(L, "guest_click", lua::fn<on_guest_click>);
}

void register_logout_request(lua_State* L) {
  lobby::push_function(L, lobby::kMessageFunctions, "register_luaState_event");
  lua_pushstring(L, "back_to_startup");
  lua::push<on_back_to_startup>(L);
  lua_call(L, 2, 0);
}

void register_lobby_handlers(lua_State* L) {
  lobby::add_native_handler(L, "登录", lua::fn<on_login>);
  lobby::add_native_handler(L, "异地登录", lua::fn<on_login_elsewhere>);
}

void register_login_request(lua_State* L) {
  lua::push<on_login_request>(L);
  framework::events::on_broadcast(L, "登录entrance");
}

void login_choice(lua_State* L) {
  if (saved_choice(L)) {
    show_choice(L, false);
    launcher(L).login_success = true;
    evaluate_start_state(L);
  } else if (!services(L).args.has("editor_server_debug")) {
    show_choice(L, true);
  } else {
    show_choice(L, false);
    evaluate_start_state(L);
  }
}

}  // namespace startup::login
