// The host's screen: resolution and logical view, orientation, the notch,
// the safe area, the pointer and the mouse cursor.
#pragma once

#include <string>

namespace host {

struct Resolution {
  int width = 0;
  int height = 0;
};

// Whole-number screen coordinates of a pointer.
struct Pointer {
  int x = 0;
  int y = 0;
};

// Distances from the screen's edges, in the order the host gives them.
struct Insets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

class Screen {
 public:
  virtual ~Screen() = default;
  // "Unknown", "LandscapeRight", "LandscapeLeft", "Portrait" or
  // "PortraitUpsideDown".
  virtual std::string orientation() const = 0;
  virtual Resolution resolution() const = 0;
  // The window size (desktop and browser).
  virtual void set_resolution(int width, int height) = 0;
  // The size of the logical view the scene is laid out in (phones).
  virtual void set_logic_view(int width, int height) = 0;
  virtual double bangs_height() const = 0;
  // The device's safe-area insets, in device pixels.
  virtual Insets safe_area_insets() const = 0;
  virtual Pointer mouse() const = 0;
  virtual Pointer touch(int id) const = 0;
  virtual void set_cursor_visible(bool visible) = 0;
};

}  // namespace host
