/*
 * Maps between world and screen by a shift and a scale, and tests points against blocked
 * rectangles.
 */
#include "host/headless/flat_world.hpp"

#include <algorithm>

namespace host {

// With the default view at scale 2, (10, 5, 3) lands at (980, 524).
ScreenXY FlatWorld::world_to_screen(double x, double y, double z) const {
  return {view_.screen_width / 2 + (x - view_.camera_x) * view_.scale,
          view_.screen_height / 2 - (y + z - view_.camera_y) * view_.scale};
}

// Height can't be recovered: (980, 524) gives (10, 8, 0). The scale must not be zero.
WorldXYZ FlatWorld::screen_to_world(double x, double y) const {
  return {view_.camera_x + (x - view_.screen_width / 2) / view_.scale,
          view_.camera_y - (y - view_.screen_height / 2) / view_.scale, 0};
}

bool FlatWorld::is_blocked(double x, double y) const {
  return std::any_of(blocked_.begin(), blocked_.end(), [&](const Rect& r) {
    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
  });
}

void FlatWorld::block(double x0, double y0, double x1, double y1) {
  blocked_.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
}

}  // namespace host
