#include "imgui/init/init_binding.hpp"

#include "host/script_state.hpp"
#include "imgui/module_names.hpp"

namespace imgui {

namespace {

// Loads the widget module and stores its function in the facade on top
// under `name` (and `alias`, when given).
void add_widget(lua_State* L, const char* module, const char* name, const char* alias = nullptr) {
  host::ScriptState::of(L).load_module(L, module);
  if (alias) {
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, alias);
  }
  lua_setfield(L, -2, name);
}

}  // namespace

// The widget modules load the facade too: it is the one table.
int open_init(lua_State* L) {
  host::ScriptState::of(L).load_module(L, module_names::facade);
  add_widget(L, module_names::icon, "icon", "push_icon");
  add_widget(L, module_names::text, "text");
  add_widget(L, module_names::icon_text, "icon_text");
  add_widget(L, module_names::button, "button");
  add_widget(L, module_names::dropdown, "dropdown");
  add_widget(L, module_names::input, "input", "push_input");
  return 1;
}

}  // namespace imgui
