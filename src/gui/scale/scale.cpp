/*
 * Blends the two screen ratios into one scale on a logarithmic axis.
 */
#include "gui/scale/scale.hpp"

#include <algorithm>
#include <cmath>

namespace framework::scale {

double global_scale(const Reference& reference, double width, double height) {
  const double a = std::log2(width / reference.width);
  const double b = std::log2(height / reference.height);
  // For 4680 by 1080, a = 1, b = 0, t = 0.5: about 1.41.
  const double t = std::clamp(reference.match, 0.0, 1.0);
  return std::exp2(a + (b - a) * t);
}

bool usable(double scale) { return std::isfinite(scale) && scale > 0; }

}  // namespace framework::scale
