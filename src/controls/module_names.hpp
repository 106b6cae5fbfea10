// The names under which the component library's modules are registered:
// the library's root and the modules under it. Inside the library they
// are also reached by the part after the root, dots as folders
// ("theme.themes").
#pragma once

namespace controls::module_names {

inline constexpr const char* library_root = "Res/appui/ui/script/";

inline constexpr const char* themes = "Res/appui/ui/script/theme/themes";
inline constexpr const char* icons = "Res/appui/ui/script/theme/icons";
inline constexpr const char* math = "Res/appui/ui/script/utils/math";
inline constexpr const char* round_corner_image = "Res/appui/ui/script/utils/get_round_corner_image";
inline constexpr const char* basic = "Res/appui/ui/script/components/basic/basic";
inline constexpr const char* round_corner = "Res/appui/ui/script/components/basic/round_corner";
inline constexpr const char* border = "Res/appui/ui/script/components/basic/border";
inline constexpr const char* viewport = "Res/appui/ui/script/components/basic/viewport";
inline constexpr const char* icon = "Res/appui/ui/script/components/basic/icon";
inline constexpr const char* icon_text = "Res/appui/ui/script/components/basic/icon_text";
inline constexpr const char* loading_icon = "Res/appui/ui/script/components/basic/loading_icon";
inline constexpr const char* button = "Res/appui/ui/script/components/basic/button";
inline constexpr const char* tool_button = "Res/appui/ui/script/components/basic/tool_button";
inline constexpr const char* scene_button = "Res/appui/ui/script/components/basic/scene_button";
// The package entry, the index it gives (`appui` inside the library) and
// the folder the library's image paths ("image/...") are relative to.
inline constexpr const char* entry = "@appui";
inline constexpr const char* index = "Res/appui/ui/script/appui";
inline constexpr const char* image_key = "appui";
inline constexpr const char* image_folder = "appui/ui";
inline constexpr const char* collapse = "Res/appui/ui/script/components/basic/collapse";
inline constexpr const char* focus = "Res/appui/ui/script/components/basic/focus";
inline constexpr const char* tooltip = "Res/appui/ui/script/components/basic/tooltip";
inline constexpr const char* slider = "Res/appui/ui/script/components/basic/slider";
inline constexpr const char* tabs_bar = "Res/appui/ui/script/components/basic/tabs_bar";
inline constexpr const char* window = "Res/appui/ui/script/components/basic/window";
inline constexpr const char* common_dialog = "Res/appui/ui/script/components/basic/common_dialog";
inline constexpr const char* label_slider = "Res/appui/ui/script/components/basic/label_slider";
inline constexpr const char* icon_slider = "Res/appui/ui/script/components/basic/icon_slider";
inline constexpr const char* tabs_bar_proxy = "Res/appui/ui/script/components/basic/tabs_bar_proxy";
// The declarative scroll area and its strip (the index's `new`).
inline constexpr const char* scroll_rect = "Res/appui/ui/script/components/new/scroll_rect";
inline constexpr const char* scroll_rect_slider = "Res/appui/ui/script/components/new/scroll_rect_slider";
// The select family: the box, the lists and the selects.
inline constexpr const char* select_button = "Res/appui/ui/script/components/select/select_button";
inline constexpr const char* select_options = "Res/appui/ui/script/components/select/select_options";
inline constexpr const char* select = "Res/appui/ui/script/components/select/select";
inline constexpr const char* check_options = "Res/appui/ui/script/components/select/check_options";
inline constexpr const char* multi_select = "Res/appui/ui/script/components/select/multi_select";
inline constexpr const char* select_options_multi_layers =
    "Res/appui/ui/script/components/select/select_options_multi_layers";
inline constexpr const char* multi_select_multi_layers =
    "Res/appui/ui/script/components/select/multi_select_multi_layers";
// The form controls.
inline constexpr const char* input = "Res/appui/ui/script/components/input/input";
inline constexpr const char* number_input = "Res/appui/ui/script/components/input/number_input";
inline constexpr const char* checkbox = "Res/appui/ui/script/components/checkbox/checkbox";
inline constexpr const char* label_group = "Res/appui/ui/script/components/label_group/label_group";
// The typed form and the simple form.
inline constexpr const char* form = "Res/appui/ui/script/components/form/form";
inline constexpr const char* simple_form = "Res/appui/ui/script/components/form/simple_form";
// The trees and the menus: each family declared by one module and defined
// by another.
inline constexpr const char* tree_class = "Res/appui/ui/script/components/tree/tree_class";
inline constexpr const char* tree = "Res/appui/ui/script/components/tree/tree";
inline constexpr const char* icon_tree = "Res/appui/ui/script/components/tree/icon_tree";
inline constexpr const char* menu_class = "Res/appui/ui/script/components/menu/menu_class";
inline constexpr const char* menu = "Res/appui/ui/script/components/menu/menu";
// The virtualised tree of the desktop editor and its row.
inline constexpr const char* new_tree = "Res/appui/ui/script/components/new_tree/new_tree";
inline constexpr const char* new_tree_component = "Res/appui/ui/script/components/new_tree/new_tree_component";

}  // namespace controls::module_names
