#include "imgui/init/init_binding.hpp"

#include "host/script_state.hpp"
#include "imgui/module_names.hpp"

namespace imgui {

// The widget modules add themselves to the facade they load; the facade
// is the one table.
int open_init(lua_State* L) {
  host::ScriptState::of(L).load_module(L, module_names::facade);
  return 1;
}

}  // namespace imgui
