#include "gui/p_ui/chart_scale.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace framework::p_ui::chart {

namespace {

// Decades the search tries before it settles for what it has: enough to
// climb from the smallest double to the largest, so every finite range
// whose search has an end finds it.
constexpr int kMaxDecades = 700;

// Floor of a quotient that lands within rounding noise of a whole number.
double floor_quotient(double a, double b) {
  const double q = a / b;
  const double nearest = std::nearbyint(q);
  if (std::fabs(q - nearest) <= 1e-9 * std::fmax(1.0, std::fabs(q))) return nearest;
  return std::floor(q);
}

// r is a multiple of s when its floored remainder is zero, up to the same
// rounding noise the floor forgives.
bool is_multiple(double r, double s) {
  const double q = r / s;
  return std::fabs(q - std::nearbyint(q)) <= 1e-9 * std::fmax(1.0, std::fabs(q));
}

void snap(double& l, double& r, double s) {
  l = s * floor_quotient(l, s);
  if (!is_multiple(r, s)) r = s * (floor_quotient(r, s) + 1);
}

}  // namespace

Range beautify_step_range(double min, double max, std::int64_t count) {
  if (!std::isfinite(min) || !std::isfinite(max)) return {};
  if (max < min) std::swap(min, max);
  if (max == min) {
    min = std::floor(min);
    max = min + 1;
  }
  const double spaces = static_cast<double>(count - 1);
  const double a = std::floor(min);
  const double b = std::ceil(max);
  if (b - a < spaces) {
    Range candidate{a, b, 1};
    double factor = 0.1;
    for (int decade = 0; decade < kMaxDecades; ++decade, factor *= 0.1) {
      double l = min / factor;
      double r = max / factor;
      for (const double s : std::array{5.0, 2.0, 1.0}) {
        snap(l, r, s);
        if ((r - l) / s > spaces) return candidate;
        candidate = {l * factor, r * factor, s * factor};
      }
    }
    return candidate;
  }
  double factor = 1;
  for (int decade = 0; decade < kMaxDecades && std::isfinite(factor); ++decade, factor *= 10) {
    double l = min / factor;
    double r = max / factor;
    for (const double s : std::array{1.0, 2.0, 5.0}) {
      snap(l, r, s);
      const Range found{l * factor, r * factor, s * factor};
      // Far up, min / factor is within the rounding noise of 0 and the ends
      // no longer cover the values: such a range is no answer.
      if ((r - l) / s <= spaces && found.low <= min && found.high >= max && std::isfinite(found.high - found.low)) {
        return found;
      }
    }
  }
  // No end (a count below 3 over a range across zero): the ends alone, so
  // the ticks never outnumber the count the chart asked for. A range wider
  // than the largest double has no ticks.
  const double step = (max - min) / std::fmax(spaces, 1.0);
  if (!std::isfinite(step)) return {};
  return {min, max, step};
}

Stride label_stride(std::int64_t rows, std::int64_t max_count) {
  if (rows <= 0) return {1, 0};
  if (max_count < 1) max_count = 1;
  // floor((rows - 1) / s) <= max_count - 1 holds first at this s: no search,
  // so a list that claims 2^62 rows costs no more than one of six.
  const std::int64_t s = (rows - 1) / max_count + 1;
  return {s, (rows - 1) / s + 1};
}

std::int64_t tick_count(const Range& range) {
  const double spaces = std::nearbyint((range.high - range.low) / range.step);
  if (!(spaces >= 0)) return 0;  // an empty range, NaN or a step of 0
  if (spaces >= static_cast<double>(kMaxTicks)) return kMaxTicks;
  return static_cast<std::int64_t>(spaces) + 1;
}

std::string tick_text(double value) {
  char buffer[64];
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value == 0 ? 0.0 : value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.14g", value);
  }
  return buffer;
}

Frame frame_of(double width, double height, const Insets& insets) {
  return {insets.y_info_width, height - insets.x_info_height,
          width - insets.y_info_width - insets.axis_x_right_margin - insets.axis_arrow_size,
          height - insets.x_info_height - insets.axis_y_top_margin - insets.axis_arrow_size};
}

double x_unit(double x_length, std::int64_t rows) {
  if (rows < 2) return 0;
  return (x_length - 10) / static_cast<double>(rows - 1);
}

double y_unit(double y_length, const Range& range) {
  if (!(range.high > range.low)) return 0;
  return (y_length - 10) / (range.high - range.low);
}

double label_width(double x_length, std::int64_t labels) {
  if (labels < 2) return x_length - 10;
  return x_length / static_cast<double>(labels - 1) - 10;
}

std::int64_t round_half_up(double value) {
  const double v = std::floor(value + 0.5);
  if (std::isnan(v)) return 0;
  if (v <= -9.0e18) return std::numeric_limits<std::int64_t>::min();
  if (v >= 9.0e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(v);
}

}  // namespace framework::p_ui::chart
