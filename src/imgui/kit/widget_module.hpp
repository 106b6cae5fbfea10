// A widget module's loader: the widget function with the facade as its
// upvalue.
#pragma once

#include "host/script_state.hpp"
#include "imgui/module_names.hpp"
#include "lua/boundary.hpp"

namespace imgui::kit {

template <lua_CFunction Draw>
int open_widget(lua_State* L) {
  host::ScriptState::of(L).load_module(L, module_names::facade);
  lua::push<Draw>(L, 1);
  return 1;
}

}  // namespace imgui::kit
