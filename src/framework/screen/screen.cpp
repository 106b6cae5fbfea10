#include "framework/screen/screen.hpp"

#include <algorithm>
#include <cmath>

namespace framework::screen {

bool is_landscape(std::string_view orientation) {
  return orientation == "LandscapeRight" || orientation == "LandscapeLeft";
}

LoadSize load_size(host::Resolution resolution) {
  const double width = resolution.width;
  const double height = resolution.height;
  return {std::max(width, height), std::min(width, height)};
}

host::Insets mini_game_insets(const MiniGameArea& area) {
  const double r = area.pixel_ratio;
  host::Insets insets{r * area.left, r * area.top, 0, 0};
  if (area.window_width) insets.right = r * (*area.window_width - area.right);
  if (area.window_height) insets.bottom = r * (*area.window_height - area.bottom);
  return insets;
}

host::Insets phone_insets(LoadSize load, std::string_view orientation, double current_height,
                          host::Insets device) {
  const double reference = is_landscape(orientation) ? load.short_side : load.long_side;
  const auto scale = [&](double inset) { return std::ceil(inset / reference * current_height); };
  return {scale(device.left), scale(device.top), scale(device.right), scale(device.bottom)};
}

ResolutionRequest resolution_request(bool mobile, double width, double height) {
  return {mobile, static_cast<int>(std::floor(width)), static_cast<int>(std::floor(height))};
}

}  // namespace framework::screen
