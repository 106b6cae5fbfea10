#include "framework/reload/restart_binding.hpp"

#include <string>

#include "framework/co/co_binding.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// After the updater stopped: (updater, address) on the stack.
int finish_restart(lua_State* L, int, lua_KContext) {
  auto& state = host::ScriptState::of(L);
  const std::string path = "Update/" + std::string(lua::check_view(L, 2)) + "/Res";
  log_line(L, host::Level::info, "设置脚本启动路径\t" + path);
  // The path is checked before the lobby is left: a refused one leaves all as it was.
  state.set_script_path(path);
  if (host::LobbyClient* lobby = state.services().lobby) lobby->disconnect();
  log_line(L, host::Level::info, "重新启动 ...");
  state.reload_scripts();
  log_line(L, host::Level::info, "------------------------ 启动页刷新完成 ----------------------");
  return 0;
}

// The restart's steps, in its own coroutine: the updater's `stop` may
// suspend it.
int restart(lua_State* L) {
  lua_settop(L, 2);
  log_line(L, host::Level::info, "------------------------ 准备刷新启动页 ----------------------");
  lua_getfield(L, 1, "stop");
  lua_pushvalue(L, 1);
  return lua::call<finish_restart>(L, 1, 0, 0);
}

// run(updater, address)
int run(lua_State* L) {
  lua_settop(L, 2);
  lua_pushcfunction(L, lua::fn<restart>);
  lua_insert(L, 1);
  start_coroutine(L, 2);
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"run", lua::fn<run>},
    {nullptr, nullptr},
};

}  // namespace

int open_restart(lua_State* L) {
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace framework
