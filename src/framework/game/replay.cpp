// The end of a replay: the logs are uploaded and the app exits, or the
// lobby is told to leave.
#include "framework/game/facade.hpp"
#include "framework/module_names.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework::game {

namespace {

int exit_app(lua_State* L) {
  services(L).app.exit();
  return 0;
}

int on_replay_stopped(lua_State* L) {
  log_line(L, host::Level::info, "on_replay_stopped");
  lua_settop(L, 0);
  auto& state = host::ScriptState::of(L);
  if (services(L).args.has("sendlogwhenreplaystopped")) {
    log_line(L, host::Level::info, "will upload log");
    state.load_module(L, module_names::upload_log);
    log_line(L, host::Level::info, "will call upload log");
    lua_pushstring(L, "replaylog");
    lua::push<exit_app>(L);
    lua_call(L, 2, 0);
  } else {
    state.load_module(L, "base.lobby");
    lua_getfield(L, -1, "send_luastate_broadcast");
    lua_pushstring(L, "退出");
    lua_newtable(L);
    lua_call(L, 2, 0);
  }
  return 0;
}

}  // namespace

const luaL_Reg kReplayCallbacks[] = {
    {"on_replay_stopped", lua::fn<on_replay_stopped>},
    {nullptr, nullptr},
};

}  // namespace framework::game
