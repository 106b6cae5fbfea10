/*
 * Adds a handler for the pay-page message to the `proto` table and publishes the message's name as
 * a module of its own. When the message comes in, on_pay_url checks the address with
 * is_pay_address, logs the outcome and hands an accepted address to the host's browser. The
 * `proto` table must exist before open_pay runs.
 */
#include "game/pay/pay_binding.hpp"

#include <cctype>
#include <string>

#include "framework/base_table.hpp"
#include "framework/module_names.hpp"
#include "framework/support/logging.hpp"
#include "framework/web/web.hpp"
#include "game/server/server_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

constexpr std::string_view kPayUrl = "__pay_url";

// "__pay_url" {url}
int on_pay_url(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "url");
  // The view points into the Lua string, which stays on the stack until the function returns.
  const std::string_view url = lua_type(L, -1) == LUA_TSTRING ? lua::to_view(L, -1) : "";
  const std::string shown(framework::web::loggable_address(url));
  if (!is_pay_address(url)) {
    framework::log_line(L, host::Level::warn, "[支付] 拒绝打开非 https 的支付链接 => [" + shown + "]");
    return 0;
  }
  framework::log_line(L, host::Level::info, "[支付] 打开支付链接 => [" + shown + "]");
  auto* browser = host::ScriptState::of(L).services().browser;
  if (browser) {
    browser->open_url(url);
  } else {
    framework::log_error(L, "the host cannot open the page " + shown);
  }
  return 0;
}

}  // namespace

bool is_pay_address(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  for (unsigned char c : url) {
    if (c < 0x21 || c == 0x7f) return false;  // no spaces or control bytes
  }
  const char first = url[kScheme.size()];
  return first != '/' && first != '?' && first != '#';
}

int open_pay_proto(lua_State* L) {
  lua_createtable(L, 0, 1);
  lua_createtable(L, 0, 1);
  lua::push(L, kPayUrl);
  lua_setfield(L, -2, "NOTIFY_PAY_URL");
  lua_setfield(L, -2, "S2C");
  return 1;
}

int open_pay(lua_State* L) {
  host::ScriptState::of(L).load_module(L, framework::module_names::game_pay_proto);
  lua_pop(L, 1);
  push_proto(L);
  // Without this check the settable below would fail with a less helpful message.
  if (!lua_istable(L, -1)) lua::raise(L, "`base.proto` is missing: the map-server channel loads first");
  lua::push(L, kPayUrl);
  lua_pushcfunction(L, lua::fn<on_pay_url>);
  lua_settable(L, -3);
  lua_pop(L, 1);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace game
