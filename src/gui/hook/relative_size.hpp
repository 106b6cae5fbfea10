// Sizes given as fractions of the screen.
#pragma once

#include <optional>
#include <utility>

namespace framework::hook {

struct RelativeSize {
  std::optional<double> r_width;   // of the screen width
  std::optional<double> r_height;  // of the screen height
  // (width part, height part): the other side when only one fraction is given.
  std::optional<std::pair<double, double>> ratio;
};

struct PixelSize {
  std::optional<double> width;
  std::optional<double> height;
};

// A fraction's side is the screen's side times it, rounded down; the side
// the ratio gives is not rounded.
PixelSize pixel_size(const RelativeSize& size, double screen_width, double screen_height);

}  // namespace framework::hook
