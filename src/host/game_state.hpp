// The host's game state as the framework's geometry uses it: conversions
// between world points and screen positions, and the ground collision test.
#pragma once

namespace host {

struct ScreenXY {
  double x = 0;
  double y = 0;
};

struct WorldXYZ {
  double x = 0;
  double y = 0;
  double z = 0;
};

class GameState {
 public:
  virtual ~GameState() = default;
  virtual ScreenXY world_to_screen(double x, double y, double z) const = 0;
  virtual WorldXYZ screen_to_world(double x, double y) const = 0;
  // Whether the ground at (x, y) blocks movement.
  virtual bool is_blocked(double x, double y) const = 0;
};

}  // namespace host
