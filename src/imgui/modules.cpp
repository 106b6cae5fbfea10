#include "imgui/modules.hpp"

#include "imgui/basic/basic_binding.hpp"
#include "imgui/imgui/imgui_binding.hpp"
#include "imgui/init/init_binding.hpp"
#include "imgui/module_names.hpp"
#include "lua/boundary.hpp"

namespace imgui {

void register_modules(host::ModuleRegistry& registry) {
  registry.add(module_names::facade, lua::fn<open_facade>);
  registry.add(module_names::init, lua::fn<open_init>);
  registry.add(module_names::basic, lua::fn<open_basic>);
}

}  // namespace imgui
