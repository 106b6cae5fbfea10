// The library's built-in look: the 33 theme keys with their defaults.
#pragma once

#include <array>
#include <string_view>

namespace controls::theme {

// A default is a number (text metrics, widths) or a colour text.
struct Default {
  // A view of a string literal in the table below, so it stays valid for the whole run.
  std::string_view key;
  // Stays 0 in a colour entry, so tell the two kinds apart by testing `text` for null, not
  // `number` for 0.
  int number = 0;
  const char* text = nullptr;  // set for colours
};

// The size is fixed at 33: a further entry does not compile until it is raised, and one entry
// fewer leaves a last element with an empty key. tooltip_define looks up `background_color` here
// by name and pushes its text, so that key has to stay and to appear once.
inline constexpr std::array<Default, 33> kDefaults = {{
    {"font_size_regular", 14},
    {"font_line_height_regular", 18},
    {"font_size_heading", 16},
    {"font_line_height_heading", 20},
    {"font_size_secondary", 11},
    {"font_line_height_secondary", 14},
    {"color_primary", 0, "#08858C"},
    {"color_regular_1", 0, "#589B39"},
    {"color_regular_2", 0, "#E0B419"},
    {"color_regular_3", 0, "#AE4C15"},
    {"color_regular_4", 0, "#B0548B"},
    {"color_regular_5", 0, "#0059AB"},
    {"color_regular_6", 0, "#43359A"},
    {"dialog_title_bar_color", 0, "#191919"},
    {"tab_selected_color", 0, "#000000"},
    {"icon_color_primary", 0, "#797979"},
    {"icon_color_secondary", 0, "#494949"},
    {"icon_color_light", 0, "#CCCCCC"},
    {"icon_color_dark", 0, "#0E0E0E"},
    {"font_color_primary", 0, "#CCCCCC"},
    {"font_color_secondary", 0, "#7A7A7A"},
    {"background_color1", 0, "#0E0E0E"},
    {"background_color2", 0, "#171717"},
    {"background_color3", 0, "#232323"},
    {"background_color", 0, "#0E0E0E"},
    {"panel_color", 0, "#232323"},
    {"disabled_color", 0, "#3C3C3C"},
    {"warning_color", 0, "#9B0038"},
    {"line_color", 0, "#1A1A1A"},
    {"panel_split_line", 0, "#111111"},
    {"scroll_width", 5},
    {"visible_color", 0, "#6657C7"},
    {"invisible_color", 0, "#494949"},
}};

}  // namespace controls::theme
