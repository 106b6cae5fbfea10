#include "framework/cheat/cheat_binding.hpp"

#include "framework/module_names.hpp"
#include "host/script_state.hpp"

namespace framework {

int open_cheat(lua_State* L) {
  host::ScriptState::of(L).load(L, module_names::platform);
  host::ScriptState::of(L).load(L, module_names::argv);
  if (lua_getglobal(L, "base") != LUA_TTABLE) return luaL_error(L, "`base` is missing");
  lua_newtable(L);
  lua_setfield(L, -2, "cheat");
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace framework
