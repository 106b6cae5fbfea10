// Colour texts of the component library: "#RRGGBB", rgb(r,g,b) and
// rgba(r,g,b,a); blending one over another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace controls::colors {

struct Rgba {
  double r = 0, g = 0, b = 0;
  double a = 1;
};

// The colour at the start of `text` (what follows it is ignored), or
// nothing when the text starts with no colour.
std::optional<Rgba> decode(std::string_view text);
// "rgba(%d,%d,%d,%f)": the channels rounded down, the alpha with six decimals.
std::string encode(const Rgba& color);

// from at t below 0, to above 1, the straight line between otherwise.
double lerp(double from, double to, double t);
// The value held between the bounds, which may come in either order.
double clamp(double value, double left, double right);

// `src` painted over `dst` by its alpha, keeping dst's alpha; nothing when
// either is no colour (the caller then keeps the other as it was).
std::optional<std::string> merge(std::string_view dst, std::string_view src);

}  // namespace controls::colors
