// The exit capsule's geometry and motion, without Lua: the layout from the
// screen, the band test of a press, the easing curves of its slides and
// the clamped sideways drag.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace controls::capsule {

// All in layout units (screen pixels divided by the global scale).
struct Layout {
  double panel_width = 0;     // the band along the top edge
  double panel_height = 0;
  double capsule_width = 0;
  double hidden_y = 0;        // the capsule's offset at rest (negative)
  double shown_y = 0;         // the offset while it is down
  double home_x = 0;          // its x offset after a layout change
};

// The layout of a `width` x `height` pixel screen at `scale`.
Layout layout(double width, double height, double scale);

// Whether a press at screen pixel (x, y) falls in the band of `layout`,
// centred on a screen `width` pixels wide, at `scale`.
bool in_band(const Layout& layout, double width, double scale, double x, double y);

// The control points P1 and P2 of a cubic Bezier curve from (0, 0) to (1, 1).
struct Easing {
  double p1x = 0.25, p1y = 0.1, p2x = 0.25, p2y = 1;
};

// The named easing, or nothing for a name the table does not hold.
std::optional<Easing> named_easing(std::string_view name);

// The curve point at parameter t.
std::pair<double, double> bezier(double t, const Easing& easing);

// The progress of a slide at the elapsed fraction t (the curve's y at t).
double progress(double t, const Easing& easing);

// A drag step: the x offset moved by `dx_pixels` at `scale`, kept within
// 0 .. max_x.
double dragged_x(double x, double dx_pixels, double scale, double max_x);

// How far (in layout units) a drag must move the capsule before the click
// that ends it no longer exits.
inline constexpr double kMoveMark = 10;

}  // namespace controls::capsule
