// The looks of the library's three push buttons: for each look, the colour
// of the background, of the icon's two layers and of the text, each a
// theme key, a fixed colour, the accent (the theme key the `style` prop
// names) or nothing (the look leaves that colour as it was).
#pragma once

#include <array>
#include <string_view>

namespace controls::buttons {

enum class Variant { button = 0, tool = 1, scene = 2 };

enum class Look { rest = 0, hover, press, disabled, highlight };

struct Colour {
  enum class Kind { unchanged, key, fixed, accent };
  Kind kind = Kind::unchanged;
  std::string_view value{};
};

// background, icon primary, icon secondary, text
using LookColours = std::array<Colour, 4>;

const LookColours& colours(Variant variant, Look look);

// What each variant has beyond the shared scheme.
struct Traits {
  const char* name;
  bool content_props;    // content_row_self, content_width_grow, background_opacity
  bool opacity;          // background_opacity
  bool content_layout;   // adjust_layout shows and spaces the icon and the text
  bool text_height;      // set_theme sets the label's height
  bool width_rule;       // a caller's width makes the text stretch and cut
  bool width_optional;   // content_width_grow may turn the stretching off
};

const Traits& traits(Variant variant);

// The spacing of the content row for what it shows.
struct Spacing {
  bool padding = false;
  double padding_left = 0, padding_right = 0;
  bool margin = false;
  double margin_left = 0, margin_right = 0;
};
Spacing spacing(bool icon, bool text);

// The statuses a button accepts.
bool valid_status(std::string_view status);

}  // namespace controls::buttons
