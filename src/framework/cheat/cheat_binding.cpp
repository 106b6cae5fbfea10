/*
 * Loads the platform and argv modules before it puts an empty table at `base.cheat`, then returns
 * true to Lua.
 */
#include "framework/cheat/cheat_binding.hpp"

#include "framework/base_table.hpp"
#include "framework/module_names.hpp"
#include "host/script_state.hpp"

namespace framework {

int open_cheat(lua_State* L) {
  host::ScriptState::of(L).load(L, module_names::platform);
  host::ScriptState::of(L).load(L, module_names::argv);
  lua_newtable(L);
  set_base_member(L, "cheat");
  lua_pop(L, 1);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace framework
