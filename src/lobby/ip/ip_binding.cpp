#include "lobby/ip/ip_binding.hpp"

#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lobby/ip/ip.hpp"
#include "lua/stack.hpp"

namespace lobby {

// Sets `IP` when it has no value yet and gives its value. The refused
// value itself is not logged: it may hold anything.
int open_ip(lua_State* L) {
  if (lua_getglobal(L, "IP") != LUA_TNIL) return 1;
  lua_pop(L, 1);
  const auto& services = host::ScriptState::of(L).services();
  ip::Sources sources{services.environment.environment_string(), std::nullopt};
  if (services.args.has("server")) sources.server = services.args.value("server");
  const ip::Choice choice = ip::choose(sources);
  for (const auto& source : choice.refused) {
    framework::log_line(L, host::Level::warn,
                        "IP 含有主机名和端口以外的字符, 改用默认入口 " +
                            std::string(ip::default_entrance()) + ", 来源: " + source);
  }
  const bool refused_environment =
      !choice.refused.empty() && choice.refused.front() == "environment";
  if (choice.from_environment && !refused_environment) {
    framework::log_line(L, host::Level::info, "IP\t" + *choice.from_environment);
  }
  if (!choice.address) {
    lua_pushnil(L);
    return 1;
  }
  lua::push(L, *choice.address);
  lua_pushvalue(L, -1);
  lua_setglobal(L, "IP");
  return 1;
}

std::string entrance_address(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushliteral(L, "IP");
  std::string ip = lua_rawget(L, -2) == LUA_TSTRING ? std::string(lua::to_view(L, -1)) : std::string();
  lua_pop(L, 2);
  return ip;
}

}  // namespace lobby
