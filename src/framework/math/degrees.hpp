// Trigonometry in degrees and comparisons of reals with a fixed tolerance.
#pragma once

#include <cmath>
#include <numbers>

namespace framework::degrees {

inline constexpr double kTolerance = 0.00001;
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180;

inline double sin(double angle) { return std::sin(angle * kRadiansPerDegree); }
inline double cos(double angle) { return std::cos(angle * kRadiansPerDegree); }
inline double tan(double angle) { return std::tan(angle * kRadiansPerDegree); }
inline double asin(double value) { return std::asin(value) / kRadiansPerDegree; }
inline double acos(double value) { return std::acos(value) / kRadiansPerDegree; }
// The direction of (x, y), from -180 to 180.
inline double atan(double y, double x) { return std::atan2(y, x) / kRadiansPerDegree; }

inline bool float_eq(double a, double b) { return std::fabs(a - b) <= kTolerance; }
inline bool float_ueq(double a, double b) { return std::fabs(a - b) > kTolerance; }
inline bool float_lt(double a, double b) { return a - b < -kTolerance; }
inline bool float_le(double a, double b) { return a - b <= kTolerance; }
inline bool float_gt(double a, double b) { return a - b > kTolerance; }
inline bool float_ge(double a, double b) { return a - b >= -kTolerance; }

// The fractional part with the sign of n; 0.0 (never -0.0) for a whole number.
inline double fractional_part(double n) {
  double whole = 0;
  const double part = std::modf(n, &whole);
  return part == 0 ? 0.0 : part;
}

}  // namespace framework::degrees
