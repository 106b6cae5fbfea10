// The names under which the immediate-mode kit's modules are registered,
// inside the component library's script root.
#pragma once

namespace imgui::module_names {

// The facade (the host's operations, the shorthands, the style registry,
// the theme and the retained-template bridge).
inline constexpr const char* facade = "Res/appui/ui/script/imgui/imgui";
// The facade with the widgets, as the library's index offers it.
inline constexpr const char* init = "Res/appui/ui/script/imgui/init";
// The older flat table of the host's operations and the shorthands.
inline constexpr const char* basic = "Res/appui/ui/script/imgui/basic/basic";

// The widgets, each a function drawing one control for this frame.
inline constexpr const char* icon = "Res/appui/ui/script/imgui/basic/icon";
inline constexpr const char* text = "Res/appui/ui/script/imgui/basic/text";
inline constexpr const char* icon_text = "Res/appui/ui/script/imgui/basic/icon_text";
inline constexpr const char* button = "Res/appui/ui/script/imgui/basic/button";
inline constexpr const char* dropdown = "Res/appui/ui/script/imgui/basic/dropdown";
inline constexpr const char* input = "Res/appui/ui/script/imgui/basic/input";

}  // namespace imgui::module_names
