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

}  // namespace imgui::module_names
