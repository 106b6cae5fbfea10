/*
 * Turns screen fractions into pixels one side at a time; a side stays empty when neither its own
 * fraction nor the ratio gives it.
 */
#include "gui/hook/relative_size.hpp"

#include <cmath>

namespace framework::hook {

PixelSize pixel_size(const RelativeSize& size, double screen_width, double screen_height) {
  PixelSize out;
  if (size.r_width) {
    out.width = std::floor(screen_width * *size.r_width);
    // On a screen 1000 wide, r_width 0.5 with ratio (2, 1) gives width 500 and height 1 / 2 * 500
    // = 250.
    if (size.ratio && !size.r_height) out.height = size.ratio->second / size.ratio->first * *out.width;
  }
  if (size.r_height) {
    out.height = std::floor(screen_height * *size.r_height);
    if (size.ratio && !size.r_width) out.width = size.ratio->first / size.ratio->second * *out.height;
  }
  return out;
}

}  // namespace framework::hook
