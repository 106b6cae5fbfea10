/*
 * Turns a requested decimal count into a bounded int and writes a number as fixed-point text with
 * it.
 */
#include "controls/input/number_text.hpp"

#include <cmath>
#include <cstdio>

namespace controls::input {

int fraction_count(bool is_number, double value, int fallback) {
  if (!is_number || std::isnan(value)) return fallback;
  if (value <= 0) return 0;
  if (value >= kMostFractions) return kMostFractions;
  return static_cast<int>(std::floor(value));
}

std::string fixed_text(double value, int fractions) {
  if (!std::isfinite(value)) return {};
  if (fractions < 0) fractions = 0;
  if (fractions > kMostFractions) fractions = kMostFractions;
  // The first call only measures; the extra character holds the terminating zero and is dropped
  // again by the resize.
  const int size = std::snprintf(nullptr, 0, "%.*f", fractions, value);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), "%.*f", fractions, value);
  out.resize(static_cast<size_t>(size));
  return out;
}

}  // namespace controls::input
