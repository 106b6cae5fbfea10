// A flat world seen straight from above. The ground is the plane z = 0;
// the camera looks at world (camera_x, camera_y), which appears at the
// screen's centre; one world unit is `scale` pixels; screen y grows
// downwards, and a height lifts a point up the screen by the same scale.
// Tests block rectangles of ground.
#pragma once

#include <vector>

#include "host/game_state.hpp"

namespace host {

class FlatWorld final : public GameState {
 public:
  struct View {
    double screen_width = 1920;
    double screen_height = 1080;
    double camera_x = 0;
    double camera_y = 0;
    double scale = 1;
  };

  ScreenXY world_to_screen(double x, double y, double z) const override;
  WorldXYZ screen_to_world(double x, double y) const override;
  bool is_blocked(double x, double y) const override;

  void set_view(View view) { view_ = view; }
  const View& view() const { return view_; }
  // Blocks the ground inside the rectangle, edges included.
  void block(double x0, double y0, double x1, double y1);

 private:
  struct Rect {
    double x0, y0, x1, y1;
  };
  View view_;
  std::vector<Rect> blocked_;
};

}  // namespace host
