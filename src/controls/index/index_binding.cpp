// Loading the index puts the framework in place, adds the library's image
// folder to the host's image search paths and loads every member: the
// controls under `ui`, the declarative ones under `new`, and the
// immediate-mode facade `imgui`.
#include "controls/index/index_binding.hpp"

#include "controls/module_names.hpp"
#include "framework/module_names.hpp"
#include "framework/support/logging.hpp"
#include "imgui/module_names.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

struct Member {
  const char* key;
  const char* module;
  const char* field = nullptr;  // the member is this field of the module's value
};

// The controls under `ui`, by their short keys.
constexpr Member kControls[] = {
    {"basic", module_names::basic},
    {"icon", module_names::icon},
    {"loading_icon", module_names::loading_icon},
    {"icon_text", module_names::icon_text},
    {"focus", module_names::focus},
    {"border", module_names::border},
    {"round_corner", module_names::round_corner},
    {"viewport", module_names::viewport},
    {"collapse", module_names::collapse},
    {"button", module_names::button},
    {"tool_button", module_names::tool_button},
    {"scene_button", module_names::scene_button},
    {"exit_capsule", framework::module_names::exit_capsule},
    {"tooltip", module_names::tooltip},
    {"slider", module_names::slider},
    {"label_slider", module_names::label_slider},
    {"icon_slider", module_names::icon_slider},
    {"window", module_names::window},
    {"common_dialog", module_names::common_dialog, "common_dialog"},
    {"tabs_bar", module_names::tabs_bar},
    {"tabs_bar_proxy", module_names::tabs_bar_proxy},
    {"checkbox", module_names::checkbox},
    {"input", module_names::input},
    {"number_input", module_names::number_input},
    {"select", module_names::select},
    {"multi_select", module_names::multi_select},
    {"multi_select_multi_layers", module_names::multi_select_multi_layers},
    {"menu_panel", module_names::menu, "appui_menu_panel"},
    {"menu", module_names::menu, "appui_menu"},
    {"popup_context_menu", module_names::menu, "popup_context_menu"},
    {"tree", module_names::tree, "appui_tree"},
    {"icon_tree", module_names::icon_tree},
    {"new_tree", module_names::new_tree},  // false outside the editor: no entry
    {"form", module_names::form},
    {"simple_form", module_names::simple_form},
    {"label_group", module_names::label_group},
};

constexpr Member kModules[] = {
    {"icons", module_names::icons},
    {"theme", module_names::themes},
    {"get_round_corner_image", module_names::round_corner_image},
    {"math", module_names::math},
    // The immediate-mode facade, with its widgets.
    {"imgui", imgui::module_names::init},
};

}  // namespace

int open_index(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  state.load(L, framework::module_names::common_base);
  state.services().files.add_image_path(module_names::image_key, module_names::image_folder);
  lua_createtable(L, 0, 8);
  for (const auto& member : kModules) {
    state.load_module(L, member.module);
    lua_setfield(L, -2, member.key);
  }
  lua_createtable(L, 0, 40);
  for (const auto& control : kControls) {
    state.load_module(L, control.module);
    if (lua_isboolean(L, -1)) {  // a module that defines nothing in this state
      lua_pop(L, 1);
      continue;
    }
    if (control.field != nullptr) {
      lua_getfield(L, -1, control.field);
      lua_remove(L, -2);
    }
    lua_setfield(L, -2, control.key);
  }
  lua_setfield(L, -2, "ui");
  lua_createtable(L, 0, 1);  // the declarative components
  state.load_module(L, module_names::scroll_rect);
  lua_setfield(L, -2, "scroll_rect");
  lua_setfield(L, -2, "new");
  return 1;
}

int open_entry(lua_State* L) {
  framework::print_line(L, "Hello AppUI!");
  host::ScriptState::of(L).load_module(L, module_names::index);
  return 1;
}

}  // namespace controls
