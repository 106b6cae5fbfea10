/*
 * Pairs each module name of the kit with its native opener, wrapped by lua::fn, in the host's
 * registry.
 */
#include "imgui/modules.hpp"

#include "imgui/basic/basic_binding.hpp"
#include "imgui/basic/button/button_binding.hpp"
#include "imgui/basic/dropdown/dropdown_binding.hpp"
#include "imgui/basic/icon/icon_binding.hpp"
#include "imgui/basic/icon_text/icon_text_binding.hpp"
#include "imgui/basic/input/input_binding.hpp"
#include "imgui/basic/text/text_binding.hpp"
#include "imgui/imgui/imgui_binding.hpp"
#include "imgui/init/init_binding.hpp"
#include "imgui/module_names.hpp"
#include "lua/boundary.hpp"

namespace imgui {

void register_modules(host::ModuleRegistry& registry) {
  registry.add(module_names::facade, lua::fn<open_facade>);
  // This opener loads the facade and the six widget modules by the names registered around it, so
  // a widget added there needs its own entry here as well.
  registry.add(module_names::init, lua::fn<open_init>);
  registry.add(module_names::basic, lua::fn<open_basic>);
  registry.add(module_names::icon, lua::fn<open_icon>);
  registry.add(module_names::text, lua::fn<open_text>);
  registry.add(module_names::icon_text, lua::fn<open_icon_text>);
  registry.add(module_names::button, lua::fn<open_button>);
  registry.add(module_names::dropdown, lua::fn<open_dropdown>);
  registry.add(module_names::input, lua::fn<open_input>);
}

}  // namespace imgui
