#include "startup/launcher/launcher_state.hpp"

#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "host/json_string.hpp"
#include "lobby/account/account_binding.hpp"
#include "lobby/modules.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/launcher/update_binding.hpp"
#include "startup/notice/notice_binding.hpp"
#include "startup/start_page/page_parts.hpp"

namespace startup {

namespace launcher_support {

bool is(lua_State* L, const char* predicate) { return framework::platform_is(L, predicate); }

void info(lua_State* L, const std::string& text) { framework::log_line(L, host::Level::info, text); }

std::optional<std::string> argument(lua_State* L, const char* name) {
  if (!services(L).args.has(name)) return std::nullopt;
  return services(L).args.value(name);
}

void set_page_text(lua_State* L, const char* key, const std::string& value) {
  lua::push(L, value);
  start_page::set_bind(L, key, -1);
  lua_pop(L, 1);
}

void set_page_flag(lua_State* L, const char* key, bool on) {
  lua_pushboolean(L, on);
  start_page::set_bind(L, key, -1);
  lua_pop(L, 1);
}

void set_global_flag(lua_State* L, const char* name, bool on) {
  lua_pushboolean(L, on);
  lua_setglobal(L, name);
}

void call_module(lua_State* L, const char* module, const char* name, int nargs, int results) {
  state_of(L).load_module(L, module);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
  lua_insert(L, -(nargs + 1));
  lua_call(L, nargs, results);
}

void notice(lua_State* L, const std::string& text) {
  lua_pushcfunction(L, lua::fn<show_notice>);
  lua::push(L, text);
  lua_call(L, 1, 0);
}

void broadcast(lua_State* L, const char* name) {
  services(L).app.broadcast("[" + host::json_string(name) + "]");
}

void login(lua_State* L) {
  if (!launcher(L).desk.ask(services(L).clock.monotonic_ms())) {
    framework::log_line(L, host::Level::debug, "登录entrance: a login is pending");
    return;
  }
  lua_pushcfunction(L, lua::fn<lobby::send_login>);
  lua_call(L, 0, 0);
}

}  // namespace launcher_support

int update_when_needed(lua_State* L) {
  lua_getglobal(L, "NEED_CHECK_MAP");
  const bool needed = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (!needed) return 0;
  launcher_support::set_global_flag(L, "NEED_CHECK_MAP", false);
  lua_settop(L, 0);
  lua_pushcfunction(L, lua::fn<update::run>);
  return lua::call<lua::no_results>(L, 0, 0, 0);
}

}  // namespace startup
