#include "framework/debugger/debugger_binding.hpp"

#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

constexpr const char* kAddress = "127.0.0.1";
constexpr int kPort = 4278;

int start_debugger(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  if (state.info().platform != "Windows") return 0;
  auto& debugger = state.services().dev.debugger;
  debugger.listen(kAddress, kPort);
  if (lua_toboolean(L, 1)) debugger.wait_for_attach();
  debugger.start();
  return 0;
}

}  // namespace

int open_debugger(lua_State* L) {
  lua_pushcfunction(L, lua::fn<start_debugger>);
  return 1;
}

}  // namespace framework
