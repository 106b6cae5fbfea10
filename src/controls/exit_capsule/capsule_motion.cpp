/*
 * Computes where the exit capsule sits and how it moves, as plain functions that share no state.
 * layout turns the screen into sizes and offsets, and in_band turns the band's size back into
 * pixels to test a press. An Easing, named or given, goes through bezier to progress for the
 * slides, while dragged_x handles the sideways move.
 */
#include "controls/exit_capsule/capsule_motion.hpp"

#include <algorithm>
#include <array>

namespace controls::capsule {

Layout layout(double width, double height, double scale) {
  const bool portrait = width < height;
  const double ratio = portrait ? 62.0 / 414.0 : 124.0 / 2160.0;
  const double home = portrait ? 1.565 : 1.753;
  Layout out;
  out.panel_width = width / scale;
  out.panel_height = height / 6 / scale;
  // A 414 x 896 screen at scale 1 gives a width of 62, offsets of -24.8 and 27.9, and home_x 414 -
  // 97.03 = 316.97.
  out.capsule_width = ratio * width / scale;
  out.hidden_y = -0.4 * out.capsule_width;
  out.shown_y = 0.45 * out.capsule_width;
  out.home_x = out.panel_width - out.capsule_width * home;
  return out;
}

bool in_band(const Layout& layout, double width, double scale, double x, double y) {
  const double band_width = layout.panel_width * scale;
  const double band_height = layout.panel_height * scale;
  const double side = (width - band_width) / 2;
  return y < band_height && side < x && x < band_width - side;
}

std::optional<Easing> named_easing(std::string_view name) {
  struct Row {
    std::string_view name;
    Easing easing;
  };
  static constexpr std::array<Row, 5> kTable{{
      {"ease", {0.25, 0.1, 0.25, 1}},
      {"linear", {0, 0, 1, 1}},
      {"ease_in", {0.42, 0, 1, 1}},
      {"ease_out", {0, 0, 0.58, 1}},
      {"ease_in_out", {0.42, 0.1, 0.58, 1}},
  }};
  for (const auto& row : kTable) {
    if (row.name == name) return row.easing;
  }
  return std::nullopt;
}

namespace {
double cubic(double t, double p1, double p2) {
  const double u = 1 - t;
  return 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t;
}
}  // namespace

std::pair<double, double> bezier(double t, const Easing& e) {
  return {cubic(t, e.p1x, e.p2x), cubic(t, e.p1y, e.p2y)};
}

// t is the curve's parameter, not its x: "ease" at 0.5 gives 0.5375.
double progress(double t, const Easing& easing) { return bezier(t, easing).second; }

double dragged_x(double x, double dx_pixels, double scale, double max_x) {
  // std::clamp needs its upper bound not below the lower, hence the inner max.
  return std::clamp(x + dx_pixels / scale, 0.0, std::max(max_x, 0.0));
}

}  // namespace controls::capsule
