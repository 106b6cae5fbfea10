#include "controls/modules.hpp"

#include "controls/basic/basic_binding.hpp"
#include "controls/checkbox/checkbox_binding.hpp"
#include "controls/buttons/buttons_binding.hpp"
#include "controls/collapse/collapse_binding.hpp"
#include "controls/common_dialog/common_dialog_binding.hpp"
#include "controls/exit_capsule/exit_capsule_binding.hpp"
#include "controls/focus/focus_binding.hpp"
#include "controls/form/form_binding.hpp"
#include "controls/form/simple_form_binding.hpp"
#include "controls/icon/icon_binding.hpp"
#include "controls/icons/icons_binding.hpp"
#include "controls/index/index_binding.hpp"
#include "controls/input/input_binding.hpp"
#include "controls/label_group/label_group_binding.hpp"
#include "controls/masks/masks_binding.hpp"
#include "controls/menu/menu_binding.hpp"
#include "controls/library_math/math_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/new_tree/new_tree_binding.hpp"
#include "controls/round_corner_image/round_corner_image_binding.hpp"
#include "controls/scroll_rect/scroll_rect_binding.hpp"
#include "controls/select/cascade_list_binding.hpp"
#include "controls/select/option_list_binding.hpp"
#include "controls/select/select_binding.hpp"
#include "controls/select/select_button_binding.hpp"
#include "controls/scroll_rect/scroll_strip_binding.hpp"
#include "controls/slider/slider_binding.hpp"
#include "controls/slider/slider_rows_binding.hpp"
#include "controls/tabs_bar/tabs_bar_binding.hpp"
#include "controls/tabs_bar/tabs_bar_proxy_binding.hpp"
#include "controls/theme/theme_binding.hpp"
#include "controls/tooltip/tooltip_binding.hpp"
#include "controls/tree/tree_binding.hpp"
#include "controls/window/window_binding.hpp"
#include "framework/module_names.hpp"
#include "lua/boundary.hpp"

namespace controls {

void register_modules(host::ModuleRegistry& registry) {
  registry.add_library(module_names::library_root);
  registry.add(framework::module_names::exit_capsule, lua::fn<open_exit_capsule>);
  registry.add(module_names::themes, lua::fn<theme::open_themes>);
  registry.add(module_names::icons, lua::fn<icons::open_icons>);
  registry.add(module_names::math, lua::fn<library_math::open_math>);
  registry.add(module_names::round_corner_image, lua::fn<masks::open_round_corner_image>);
  registry.add(module_names::basic, lua::fn<basic::open_basic>);
  registry.add(module_names::round_corner, lua::fn<masks::open_round_corner>);
  registry.add(module_names::border, lua::fn<masks::open_border>);
  registry.add(module_names::viewport, lua::fn<masks::open_viewport>);
  registry.add(module_names::icon, lua::fn<icon::open_icon>);
  registry.add(module_names::icon_text, lua::fn<icon::open_icon_text>);
  registry.add(module_names::loading_icon, lua::fn<icon::open_loading_icon>);
  registry.add(module_names::button, lua::fn<buttons::open_button>);
  registry.add(module_names::tool_button, lua::fn<buttons::open_tool_button>);
  registry.add(module_names::scene_button, lua::fn<buttons::open_scene_button>);
  registry.add(module_names::slider, lua::fn<open_slider>);
  registry.add(module_names::label_slider, lua::fn<open_label_slider>);
  registry.add(module_names::icon_slider, lua::fn<open_icon_slider>);
  registry.add(module_names::window, lua::fn<open_window>);
  registry.add(module_names::common_dialog, lua::fn<open_common_dialog>);
  registry.add(module_names::tabs_bar, lua::fn<open_tabs_bar>);
  registry.add(module_names::tabs_bar_proxy, lua::fn<open_tabs_bar_proxy>);
  registry.add(module_names::focus, lua::fn<open_focus>);
  registry.add(module_names::collapse, lua::fn<open_collapse>);
  registry.add(module_names::tooltip, lua::fn<open_tooltip>);
  registry.add(module_names::scroll_rect_slider, lua::fn<open_scroll_strip>);
  registry.add(module_names::scroll_rect, lua::fn<open_scroll_rect>);
  registry.add(module_names::select_button, lua::fn<open_select_button>);
  registry.add(module_names::select_options, lua::fn<open_select_options>);
  registry.add(module_names::select, lua::fn<open_select>);
  registry.add(module_names::check_options, lua::fn<open_check_options>);
  registry.add(module_names::multi_select, lua::fn<open_multi_select>);
  registry.add(module_names::select_options_multi_layers, lua::fn<open_cascade_list>);
  registry.add(module_names::multi_select_multi_layers, lua::fn<open_multi_select_multi_layers>);
  registry.add(module_names::checkbox, lua::fn<open_checkbox>);
  registry.add(module_names::input, lua::fn<open_input>);
  registry.add(module_names::number_input, lua::fn<open_number_input>);
  registry.add(module_names::label_group, lua::fn<open_label_group>);
  registry.add(module_names::form, lua::fn<open_form>);
  registry.add(module_names::simple_form, lua::fn<open_simple_form>);
  registry.add(module_names::tree_class, lua::fn<open_tree_class>);
  registry.add(module_names::tree, lua::fn<open_tree>);
  registry.add(module_names::icon_tree, lua::fn<open_icon_tree>);
  registry.add(module_names::menu_class, lua::fn<open_menu_class>);
  registry.add(module_names::menu, lua::fn<open_menu>);
  registry.add(module_names::new_tree_component, lua::fn<open_new_tree_component>);
  registry.add(module_names::new_tree, lua::fn<open_new_tree>);
  registry.add(module_names::index, lua::fn<open_index>);
  registry.add(module_names::entry, lua::fn<open_entry>);
}

}  // namespace controls
