/*
 * Opens the startup entry for its effects, handing the caller only a success value.
 */
#include "startup/entry/entry_binding.hpp"

#include "framework/module_names.hpp"
#include "framework/reload/hot_reload_binding.hpp"
#include "host/script_state.hpp"

namespace startup {

int open_entry(lua_State* L) {
  host::ScriptState::of(L).load(L, framework::module_names::common_base);
  framework::include(L, "entrance");
  // Drops what the include left, so true is the single result.
  lua_pop(L, 1);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace startup
