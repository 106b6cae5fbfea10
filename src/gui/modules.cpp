#include "gui/modules.hpp"

#include "framework/module_names.hpp"
#include "framework/same_module.hpp"
#include "gui/bind/bind_binding.hpp"
#include "gui/ui/ui_binding.hpp"
#include "lua/boundary.hpp"

namespace gui {

void register_modules(host::ModuleRegistry& registry) {
  namespace names = framework::module_names;
  registry.add(names::ui, lua::fn<framework::open_ui_entry>);
  registry.add(names::ui_init, lua::fn<framework::same_module<&names::ui>>);
  registry.add(names::ui_bind, lua::fn<framework::open_bind>);
  registry.add(names::ui_tree, lua::fn<framework::open_ui>);
}

}  // namespace gui
