#include "lobby/ip/ip_binding.hpp"

#include <optional>

#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lobby/ip/ip.hpp"
#include "lua/stack.hpp"

namespace lobby {

namespace {

// The state's own record of its address, chosen from the host's sources
// once one gives an address (until then each use tries again); scripts
// never reach it.
struct Entrance {
  std::optional<ip::Choice> choice;
};

const ip::Choice& choice_of(lua_State* L) {
  auto& entrance = host::ScriptState::of(L).data<Entrance>();
  if (!entrance.choice || !entrance.choice->address) {
    const auto& services = host::ScriptState::of(L).services();
    ip::Sources sources{services.environment.environment_string(), std::nullopt};
    if (services.args.has("server")) sources.server = services.args.value("server");
    entrance.choice = ip::choose(sources);
  }
  return *entrance.choice;
}

}  // namespace

// Sets `IP` when it has no value yet and gives its value. The refused
// value itself is not logged: it may hold anything.
int open_ip(lua_State* L) {
  const ip::Choice& choice = choice_of(L);
  if (lua_getglobal(L, "IP") != LUA_TNIL) return 1;
  lua_pop(L, 1);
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
  const ip::Choice& choice = choice_of(L);
  return choice.address && ip::acceptable(*choice.address) ? *choice.address : std::string();
}

bool choose_entrance_address(lua_State* L, const std::string& address) {
  if (!ip::acceptable(address)) return false;
  choice_of(L);
  host::ScriptState::of(L).data<Entrance>().choice->address = address;
  lua::push(L, address);
  lua_setglobal(L, "IP");
  return true;
}

}  // namespace lobby
