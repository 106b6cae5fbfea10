// The registration dialog's module state (the typed texts, the sending
// flag and the cool-down count) lives natively for the life of the state;
// the typed texts never reach a log. Each press of the send-code or the
// register button runs its requests in a coroutine of its own.
#include "startup/register/register_binding.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "framework/co/co_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/templates.hpp"
#include "framework/timer/timer_binding.hpp"
#include "host/script_state.hpp"
#include "lobby/account/account_binding.hpp"
#include "lobby/modules.hpp"
#include "lobby/request/request_binding.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/register/register_rules.hpp"
#include "startup/register/register_ui.hpp"

namespace startup {

namespace {

using namespace registration;

constexpr const char* kName = "register_ui";
constexpr double kSecondMs = 1000;

// The dialog's handlers and coroutines share this record. `bind` and `proxy` are keys into
// `anchors`, not stack indexes; 0 means not set yet, which open_register tests.
struct Registration {
  lua::Anchors anchors;
  int bind = 0;   // the dialog's bind interface
  int proxy = 0;  // the request proxy of the login service
  std::optional<std::string> phone, code, password, password2;
  // True while a press may send a code: send_flow clears it before its request waits, and a failed
  // answer or the end of the cool-down sets it again.
  bool sending = true;
  int left = 0;  // seconds of the cool-down
};

Registration& reg(lua_State* L) { return host::ScriptState::of(L).data<Registration>(); }
const host::Services& services(lua_State* L) { return host::ScriptState::of(L).services(); }

// Consumes the value on top of the stack: the bind interface goes beneath it, the field is set and
// the interface is popped, so callers have nothing to clean up.
void write(lua_State* L, const char* key) {
  auto& r = reg(L);
  r.anchors.push(L, r.bind);
  lua_insert(L, -2);
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

void write_text(lua_State* L, const char* key, const std::string& text) {
  lua::push(L, text);
  write(L, key);
}

void status(lua_State* L, const std::string& text) { write_text(L, "status", text); }

void click_sound(lua_State* L, const char* sound) {
  if (services(L).app.offers_ui_sound()) services(L).app.play_ui_sound(sound);
}

void show_dialog(lua_State* L, bool show) {
  lua_pushboolean(L, show);
  write(L, "show");
  services(L).statistics.send("register");
}

// show_register(show)
int show_register(lua_State* L) {
  show_dialog(L, lua_toboolean(L, 1));
  return 0;
}

// The answer of a request: its whole value when it is one.
Code code_at(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNUMBER) {
    const double value = lua_tonumber(L, index);
    // Below 9.0e15 a double holds whole values exactly, so the cast loses nothing. 3.0 becomes
    // whole 3 with the text "3", while 1.5, infinity or the text "0" ends at the last return with
    // no whole value.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15) {
      return code_of(static_cast<long long>(value));
    }
  }
  return {std::nullopt, lua::to_text(L, index)};
}

// ---- the inputs ----------------------------------------------------------------------

template <std::optional<std::string> Registration::*Field>
int typed(lua_State* L) {
  // A value that is not text keeps the earlier one; an emptied input stores "", which `filled`
  // treats like a field never typed.
  if (lua_type(L, 1) == LUA_TSTRING) reg(L).*Field = std::string(lua::to_view(L, 1));
  return 0;
}

// ---- requests ----------------------------------------------------------------------

// [operation, arguments...] -> the callback's values, waiting.
int awaiting(lua_State* L) { return framework::await_call(L); }

// Pushes the waiting call and the login service's operation `name`.
void push_request(lua_State* L, const char* name) {
  // Leaves `awaiting` and then the operation on the stack. The caller pushes the arguments and
  // passes their count plus one, because the operation is itself the first argument of `awaiting`.
  auto& r = reg(L);
  lua_pushcfunction(L, lua::fn<awaiting>);
  r.anchors.push(L, r.proxy);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

// A field never typed goes as nil instead of being skipped, so the values after it keep their
// positions.
void push_text(lua_State* L, const std::optional<std::string>& text) {
  if (text) lua::push(L, *text);
  else lua_pushnil(L);
}

// ---- send code -------------------------------------------------------------------------

// A run of the cool-down timer (timer).
int cooldown_step(lua_State* L) {
  // The first run takes 60 to 59 and the sixtieth reaches 0: the send caption returns, sending
  // opens again and the timer, handed in as argument 1, is removed to end the loop.
  auto& r = reg(L);
  r.left -= 1;
  write_text(L, "code_text", cooldown_caption(r.left));
  if (r.left <= 0) {
    r.sending = true;
    framework::timers::remove(L, 1);
  }
  return 0;
}

int after_send(lua_State* L, int, lua_KContext) {
  const Code code = code_at(L, -1);
  status(L, send_code_status(code));
  // An empty `whole` also differs from 0, so an answer that is no whole number counts as a failure
  // and frees the button at once.
  if (code.whole != 0) {
    reg(L).sending = true;
    return 0;
  }
  reg(L).left = kCooldownSeconds;
  lua_pushcfunction(L, lua::fn<cooldown_step>);
  framework::timers::push_loop(L, kSecondMs, -1);
  return 0;
}

int send_flow(lua_State* L) {
  lua_settop(L, 0);
  services(L).statistics.send("sms_code");
  reg(L).sending = false;
  status(L, "正在发送验证码 ...");
  push_request(L, "send_verification_code");
  lua::push(L, reg(L).phone.value_or(""));
  // A native function cannot be resumed in its middle after a yield, so the work goes on in
  // after_send with the answer on top. The 2 counts the operation and the phone.
  return lua::call<after_send>(L, 2, 1, 0);
}

int send_code(lua_State* L) {
  click_sound(L, "Audio/newUI/click");
  if (!reg(L).sending) return 0;
  lua_pushcfunction(L, lua::fn<send_flow>);
  framework::start_coroutine(L, 0);
  return 0;
}

// ---- register -----------------------------------------------------------------------------

// The stack of the register coroutine: the texts and the agency of the
// press, then the answer on top.
enum Slot { kPhone = 1, kPassword, kCode, kAgency };

int finish_register(lua_State* L, const Code& code) {
  status(L, register_status(code));
  if (code.whole == 0) {
    services(L).statistics.send("register_ok");
    show_dialog(L, false);
  }
  return 0;
}

int after_second(lua_State* L, int, lua_KContext) { return finish_register(L, code_at(L, -1)); }

int after_first(lua_State* L, int, lua_KContext) {
  const Code code = code_at(L, -1);
  if (!retry_without_guest(code)) return finish_register(L, code);
  // Drops the first answer, so that the four slots stay and the second request is built right
  // above them. Its five arguments and the operation make the 6 below.
  lua_settop(L, kAgency);
  framework::log_line(L, host::Level::info, "游客id已经绑定过或不存在，新注册账号 ...");
  push_request(L, "register_account");
  for (int slot : {kPhone, kPassword, kCode}) lua_pushvalue(L, slot);
  lua::push(L, host::ScriptState::of(L).info().platform);
  lua_pushvalue(L, kAgency);
  return lua::call<after_second>(L, 6, 1, 0);
}

// A `from` argument that is given but empty ends as "default" without a look at the referrer,
// which is read only on the web and only when the argument is absent.
std::string agency(lua_State* L) {
  std::string from = services(L).args.has("from") ? services(L).args.value("from") : "";
  if (!services(L).args.has("from") && framework::platform_is(L, "is_web")) {
    from = services(L).page.evaluate("document.referrer");
  }
  return from.empty() ? "default" : from;
}

int register_flow(lua_State* L) {
  lua_settop(L, 0);
  const auto& r = reg(L);
  // These pushes must follow the order of Slot. The retry reads the copies, so typing during the
  // first request does not change what it sends.
  push_text(L, r.phone);
  push_text(L, r.password);
  push_text(L, r.code);
  status(L, "正在请求注册");
  lua::push(L, agency(L));
  push_request(L, "register_account");
  for (int slot : {kPhone, kPassword, kCode}) lua_pushvalue(L, slot);
  lua_pushliteral(L, "");
  lua_pushliteral(L, "");
  lua::push(L, lobby::account_guest_id(L));
  return lua::call<after_first>(L, 7, 1, 0);
}

bool filled(const std::optional<std::string>& text) { return text && !text->empty(); }

int register_account(lua_State* L) {
  click_sound(L, "Audio/newUI/click");
  const auto& r = reg(L);
  // Two untouched fields compare equal and pass on to missing_field; a differing pair is reported
  // first, even when the phone is still empty.
  if (r.password != r.password2) {
    status(L, "两次输入密码不一致!");
    return 0;
  }
  if (const auto missing = missing_field(filled(r.phone), filled(r.code), filled(r.password))) {
    status(L, *missing);
    return 0;
  }
  lua_pushcfunction(L, lua::fn<register_flow>);
  framework::start_coroutine(L, 0);
  return 0;
}

int return_login(lua_State* L) {
  click_sound(L, "Audio/newUI/back");
  show_dialog(L, false);
  return 0;
}

const luaL_Reg kHandlers[] = {
    {"phone", lua::fn<typed<&Registration::phone>>},
    {"code", lua::fn<typed<&Registration::code>>},
    {"password", lua::fn<typed<&Registration::password>>},
    {"password2", lua::fn<typed<&Registration::password2>>},
    {"send_code", lua::fn<send_code>},
    {"register", lua::fn<register_account>},
    {"return_login", lua::fn<return_login>},
};

}  // namespace

int open_register(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  auto& r = reg(L);
  lua_settop(L, 0);
  // The dialog and the proxy are made once per state; a later load only sets the handlers and the
  // global again. If the template gives no table, the error leaves `bind` at 0, so the next load
  // tries anew.
  if (r.bind == 0) {
    state.load_module(L, framework::module_names::ui);
    const int ui = lua_gettop(L);
    push_dialog_template(L);
    framework::templates::create(L, ui, kName, 0);
    if (!lua_istable(L, -1)) return luaL_error(L, "the registration dialog was not made");
    r.anchors.set(L, r.bind, -1);
    state.load(L, lobby::module_names::request);
    lua_pushcfunction(L, lua::fn<lobby::create_request>);
    lua_pushliteral(L, "login");
    lua_call(L, 1, 1);
    r.anchors.set(L, r.proxy, -1);
    lua_settop(L, 0);
  }
  r.anchors.push(L, r.bind);
  for (const auto& handler : kHandlers) {
    lua_pushcfunction(L, handler.func);
    lua_setfield(L, -2, handler.name);
  }
  lua_pop(L, 1);
  lua::push<show_register>(L);
  lua_setglobal(L, "show_register");
  lua_newtable(L);
  return 1;
}

}  // namespace startup
