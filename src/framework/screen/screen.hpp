// The screen facade's arithmetic: orientation names, the load-time size,
// the safe insets of each build and the resolution requests.
#pragma once

#include <optional>
#include <string_view>

#include "host/screen.hpp"

namespace framework::screen {

// "LandscapeRight" and "LandscapeLeft"; every other name is portrait.
bool is_landscape(std::string_view orientation);

// The resolution when the module loaded, as (long side, short side).
struct LoadSize {
  double long_side = 0;
  double short_side = 0;
};
LoadSize load_size(host::Resolution resolution);

// The mini-game host's system info, as far as the safe area goes. Its
// rectangle is in logical pixels; the window size is the screen's.
struct MiniGameArea {
  double pixel_ratio = 0;
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  std::optional<double> window_width;
  std::optional<double> window_height;
};

// The insets in device pixels: each edge's distance from the window's,
// times the pixel ratio. Without the window's size the far edges stay 0.
host::Insets mini_game_insets(const MiniGameArea& area);

// The device's insets scaled from the load-time size to the current
// height and rounded up.
host::Insets phone_insets(LoadSize load, std::string_view orientation, double current_height,
                          host::Insets device);

// A requested size in whole numbers (rounded down); phones set the logical
// view, every other build the window.
struct ResolutionRequest {
  bool logic_view = false;
  int width = 0;
  int height = 0;
};
ResolutionRequest resolution_request(bool mobile, double width, double height);

}  // namespace framework::screen
