/*
 * Converts between a scroll value from 0 to 1 and the knob's place and size, both as fractions of
 * the track.
 */
#include "controls/scroll_rect/scroll_knob.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace controls::scroll {

namespace {

double bounded(double value, double low, double high) {
  // A track shorter than `kMinKnob` puts the lower bound above 1; swapped, the fraction is at
  // least 1 and no knob shows.
  if (low > high) std::swap(low, high);
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

}  // namespace

double knob_fraction(double width, std::optional<double> length) {
  // An unknown length makes the minimum fraction 0.
  const double track = length ? *length : std::numeric_limits<double>::infinity();
  // Content the host could not measure (nothing in it) fits.
  if (std::isnan(width)) width = 1;
  return bounded(width, kMinKnob / track, 1);
}

KnobLayout place_knob(double value, double width, std::optional<double> length) {
  const double fraction = knob_fraction(width, length);
  return {bounded(value, 0, 1) * (1 - fraction), fraction, fraction < 1};
}

std::optional<double> dragged(double kept, double offset, double width, std::optional<double> length) {
  if (!length) return std::nullopt;
  const double fraction = knob_fraction(width, length);
  if (!(fraction < 1)) return std::nullopt;
  // With a length of 200 and a fraction of 0.25, 30 pixels add 0.2.
  return bounded(kept + offset / *length / (1 - fraction), 0, 1);
}

Margins vertical_margins(bool both) { return {3, both ? 11.0 : 3.0, 3, 3}; }
Margins horizontal_margins(bool both) { return {3, 3, 3, both ? 11.0 : 3.0}; }

}  // namespace controls::scroll
