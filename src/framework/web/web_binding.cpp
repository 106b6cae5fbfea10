#include "framework/web/web_binding.hpp"

#include "framework/support/logging.hpp"
#include "framework/web/web.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

void push_optional(lua_State* L, const std::optional<std::string>& text) {
  if (text) lua::push(L, *text);
  else lua_pushnil(L);
}

int get_url(lua_State* L) {
  lua::push(L, page_address(L));
  return 1;
}

int get_sdk(lua_State* L) {
  push_optional(L, page_sdk(L));
  return 1;
}

int get_sdk_type(lua_State* L) {
  const auto type = lua_type(L, 1) == LUA_TSTRING ? web::sdk_type(lua::to_view(L, 1)) : std::nullopt;
  if (type) lua_pushinteger(L, *type);
  else lua_pushnil(L);
  return 1;
}

int get_token(lua_State* L) {
  push_optional(L, web::token(page_address(L)));
  return 1;
}

int is_sdk(lua_State* L) {
  const auto sdk = page_sdk(L);
  lua_pushboolean(L, sdk && web::sdk_type(*sdk));
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"get_url", lua::fn<get_url>},
    {"get_sdk", lua::fn<get_sdk>},
    {"get_sdk_type", lua::fn<get_sdk_type>},
    {"get_token", lua::fn<get_token>},
    {"is_sdk", lua::fn<is_sdk>},
    {nullptr, nullptr},
};

}  // namespace

std::string page_address(lua_State* L) {
  return host::ScriptState::of(L).services().page.evaluate("window.location.href");
}

std::optional<std::string> page_sdk(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  const auto& args = state.services().args;
  if (args.has("sdk")) return args.value("sdk");
  const std::string address = page_address(L);
  // The query part is the login token: it stays out of the log.
  log_line(L, host::Level::info, "page address: " + std::string(web::loggable_address(address)));
  return web::sdk_from_address(address);
}

int open_web(lua_State* L) {
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace framework
