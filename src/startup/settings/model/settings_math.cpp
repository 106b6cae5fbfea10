/*
 * Pure calculations on plain numbers, with no shared state and no Lua or host access. Unusable
 * input gives an empty optional or a value forced into range.
 */
#include "startup/settings/model/settings_math.hpp"

#include <algorithm>
#include <cmath>

namespace startup::settings {

std::optional<size_t> marked_tier(const std::vector<double>& heights, double saved) {
  for (size_t i = 0; i < heights.size(); ++i) {
    if (heights[i] == saved) return i;
  }
  std::optional<size_t> below;
  for (size_t i = 0; i < heights.size(); ++i) {
    // Each lower tier replaces the one before, so the last in list order wins: with 720, 1080,
    // 1440 and a saved 1200 the answer is index 1.
    if (heights[i] < saved) below = i;
  }
  return below;
}

std::optional<View> start_view(double device_width, double device_height, double tier) {
  // Written as a negation so that a NaN side is refused too.
  if (!(device_width >= 1 && device_height >= 1)) return std::nullopt;
  // Multiplied first, so that whole sides give whole results exactly.
  if (device_width > device_height) return View{device_width * tier / device_height, tier};
  return View{tier, device_height * tier / device_width};
}

std::optional<int> slice_at(double x, int slices) {
  for (int i = 1; i <= slices; ++i) {
    // With four slices, 0.25 meets the upper bound of slice 1 before slice 2 is tried.
    if (static_cast<double>(i - 1) / slices <= x && x <= static_cast<double>(i) / slices) return i;
  }
  return std::nullopt;
}

double slice_middle(int index, int slices) { return (2.0 * index - 1) / (2.0 * slices); }

double notch_share(double x) {
  // Checked first, because `std::clamp` does not turn NaN into a bound.
  if (std::isnan(x)) x = 0;
  x = std::clamp(x, 0.0, 1.0);
  return std::floor(x * 100) / 100;
}

int volume_at(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<int>(std::clamp(std::floor(x * 100), 0.0, 100.0));
}

}  // namespace startup::settings
