/*
 * Plain arithmetic on a range whose start may lie above its end: settle clamps and then snaps,
 * fill and at_share convert between a value and its share of the track, and the two tests compare
 * with the range's ends.
 */
#include "controls/slider/slider_value.hpp"

#include <cmath>

namespace controls::slider {

double settle(double value, Range range, double step) {
  const double min = range.start;
  const double max = range.end;
  if (min == max) return min;
  const bool increasing = min < max;
  if (increasing ? value <= min : value > min) {
    value = min;
  } else if (increasing ? value >= max : value < max) {
    value = max;
  }
  const double width = std::abs(max - min);
  if (step != 0 && std::abs(step) < width) {
    // The sign decides where halves go, towards the range's end: with step 4, 6 becomes 8 on 0 to
    // 10 but 4 on 10 to 0.
    const double s = increasing ? std::abs(step) : -std::abs(step);
    value = std::floor(value / s + 0.5) * s;
  }
  return value;
}

double fill(double value, Range range) {
  if (range.start == range.end) return 0;
  return std::abs((value - range.start) / (range.end - range.start));
}

bool keeps(double value, Range range) {
  if (range.start < range.end) return value > range.start && value < range.end;
  return value <= range.start && value >= range.end;
}

double at_share(double share, Range range) { return range.start + share * (range.end - range.start); }

bool takes_step(double step, Range range, bool had_step) {
  return !had_step || std::abs(step) <= std::abs(range.end - range.start);
}

}  // namespace controls::slider
