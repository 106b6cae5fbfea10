/*
 * Ties the name of each GUI module to the function that opens it. The names come from one shared
 * list and the openers from the headers of the separate features, so this is where the two meet.
 * Only names and function pointers are handed to the registry; no module table is built in this
 * code.
 */
#include "gui/modules.hpp"

#include "framework/module_names.hpp"
#include "framework/same_module.hpp"
#include "gui/alias_prop/alias_prop_binding.hpp"
#include "gui/bibind/bibind_binding.hpp"
#include "gui/bind/bind_binding.hpp"
#include "gui/brush/brush_binding.hpp"
#include "gui/component/component_binding.hpp"
#include "gui/component_opt/component_opt_binding.hpp"
#include "gui/confirm/confirm_binding.hpp"
#include "gui/control/control_binding.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/cxx_component/cxx_component_binding.hpp"
#include "gui/declarative/declarative_binding.hpp"
#include "gui/event/event_binding.hpp"
#include "gui/hook/hook_binding.hpp"
#include "gui/image_cache/image_cache_binding.hpp"
#include "gui/key_frame_state/key_frame_state_binding.hpp"
#include "gui/metadata/metadata_binding.hpp"
#include "gui/p_ui/card_in_hand.hpp"
#include "gui/package/package_binding.hpp"
#include "gui/p_ui/grid_controls.hpp"
#include "gui/p_ui/line_chart.hpp"
#include "gui/p_ui/p_ui_binding.hpp"
#include "gui/p_ui/select_control.hpp"
#include "gui/p_ui/simple_controls.hpp"
#include "gui/p_ui/tree_control.hpp"
#include "gui/scale/scale_binding.hpp"
#include "gui/selector/selector_binding.hpp"
#include "gui/table_prototype/table_prototype_binding.hpp"
#include "gui/table_util/table_util_binding.hpp"
#include "gui/template/template_binding.hpp"
#include "gui/ui/ui_binding.hpp"
#include "lua/boundary.hpp"

namespace gui {

// An opener takes the Lua state, leaves the module's value on the stack and returns 1, as
// open_image_cache and open_metadata do.
void register_modules(host::ModuleRegistry& registry) {
  namespace names = framework::module_names;
  // The main name goes to open_ui_entry, whereas open_ui sits under `ui_tree`; swapping the two
  // would still compile, since both have the same signature.
  registry.add(names::ui, lua::fn<framework::open_ui_entry>);
  // The name is passed by address as a template argument, because a plain Lua function has no
  // parameter to carry it. That requires `names::ui` to be an object with static storage.
  registry.add(names::ui_init, lua::fn<framework::same_module<&names::ui>>);
  registry.add(names::ui_bind, lua::fn<framework::open_bind>);
  registry.add(names::ui_tree, lua::fn<framework::open_ui>);
  registry.add(names::ui_event, lua::fn<framework::open_ui_event>);
  registry.add(names::ui_auto_scale, lua::fn<framework::open_auto_scale>);
  // Opening this one does more than fill a table: it stores the HTTP client through which
  // unfinished downloads are cancelled when the state ends, and adds the "imagecache" folder to
  // the resource paths.
  registry.add(names::ui_image_cache, lua::fn<framework::open_image_cache>);
  registry.add(names::ui_brush, lua::fn<framework::open_brush>);
  registry.add(names::ui_hook, lua::fn<framework::open_hook>);
  registry.add(names::control_init, lua::fn<framework::open_control>);
  registry.add(names::component_base, lua::fn<framework::open_component_base>);
  registry.add(names::component_focus, lua::fn<framework::open_component_focus>);
  registry.add(names::confirm, lua::fn<framework::open_confirm>);
  // `kSelf` is the same table whether a script opens this module first or C++ code asks for the
  // key first.
  registry.add(names::metadata, lua::fn<framework::open_metadata>);
  registry.add(names::table_prototype, lua::fn<framework::open_table_prototype>);
  registry.add(names::table_util, lua::fn<framework::open_table_util>);
  registry.add(names::ui_element, lua::fn<framework::open_ui_element>);
  registry.add(names::control_util, lua::fn<framework::open_control_util>);
  registry.add(names::selector, lua::fn<framework::open_selector>);
  // This module reaches the selector and control helpers by direct C++ calls, not through the
  // names registered above, so its place in this list does not matter to it.
  registry.add(names::key_frame_state, lua::fn<framework::open_key_frame_state>);
  registry.add(names::bibind, lua::fn<framework::open_bibind>);
  registry.add(names::alias_prop, lua::fn<framework::open_alias_prop>);
  registry.add(names::declarative_component, lua::fn<framework::open_declarative_component>);
  registry.add(names::page_package, lua::fn<framework::open_page_package>);
  registry.add(names::component_opt, lua::fn<framework::open_component_opt>);
  // Each control from here on has a name and an opener of its own; a further one needs its header
  // included, a name in the shared list and a line here.
  registry.add(names::p_ui, lua::fn<framework::open_p_ui>);
  registry.add(names::p_ui_btn, lua::fn<framework::open_p_ui_btn>);
  registry.add(names::p_ui_new_btn, lua::fn<framework::open_p_ui_new_btn>);
  registry.add(names::p_ui_button, lua::fn<framework::open_p_ui_button>);
  registry.add(names::p_ui_checkbox, lua::fn<framework::open_p_ui_checkbox>);
  registry.add(names::p_ui_datagrid, lua::fn<framework::open_p_ui_datagrid>);
  registry.add(names::p_ui_grid, lua::fn<framework::open_p_ui_grid>);
  registry.add(names::p_ui_tree, lua::fn<framework::open_p_ui_tree>);
  registry.add(names::p_ui_select, lua::fn<framework::open_p_ui_select>);
  registry.add(names::p_ui_card_in_hand, lua::fn<framework::open_p_ui_card_in_hand>);
  registry.add(names::p_ui_line_chart, lua::fn<framework::open_p_ui_line_chart>);
  // The template modules are added by their own function to the same registry, so their names do
  // not appear in this list.
  framework::register_template_modules(registry);
}

}  // namespace gui
