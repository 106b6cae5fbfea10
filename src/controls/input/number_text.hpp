// The number field's rounding: a number written as fixed-point text with a
// given count of decimals, the way the C library formats it (exact halves
// go to the even neighbour).
#pragma once

#include <string>

namespace controls::input {

// Decimals beyond this change no double's rounding (the smallest
// subnormal is above 1e-324), so larger counts are read as this one.
inline constexpr int kMostFractions = 340;

// The decimal count a script's value asks for: a finite number, cut to a
// whole count in [0, kMostFractions]; anything else (nothing, NaN, a
// text) gives `fallback`.
int fraction_count(bool is_number, double value, int fallback);

// `value` as fixed-point text with `fractions` decimals ("%.*f"); empty for
// a value that is not finite.
std::string fixed_text(double value, int fractions);

}  // namespace controls::input
