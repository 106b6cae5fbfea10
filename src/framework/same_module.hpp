// One module under a second name.
#pragma once

#include "host/script_state.hpp"
#include "lua/api.hpp"

namespace framework {

// The opener of a module's second name: loading it loads the module under
// its first name (once per state) and gives that module's value, so either
// name gives the same table.
template <const char* const* Name>
int same_module(lua_State* L) {
  host::ScriptState::of(L).load_module(L, *Name);
  return 1;
}

}  // namespace framework
