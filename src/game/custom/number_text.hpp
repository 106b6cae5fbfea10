// Number texts of the skill text formatter, and the checked reading of a
// conversion taken from data. Plain C++: the C library only ever sees the
// fixed formats of number_text.cpp, never a text from data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game::custom {

// [0][width][.precision]letter, each count at most two digits; the letter
// one of d i o u x X e E f F g G a A.
struct Conversion {
  bool zero = false;
  int width = 0;
  int precision = -1;
  char letter = 'f';
  bool integral() const;
};

// Whether `text` has the shape of a run's suffix: digits and dots, then one
// letter.
bool suffix_shape(std::string_view text);

// The conversion `fmt`, or nothing with `error` set.
std::optional<Conversion> parse_conversion(std::string_view fmt, std::string& error);

std::string formatted(std::int64_t value, const Conversion& c);
std::string formatted(double value, const Conversion& c);

// Plain: a whole number as its digits, any other with one decimal.
std::string plain(double value);

// Up to 14 significant digits, ".0" added to a text that reads as whole.
std::string coefficient_text(double value);

// Rounded to 4 decimals, as "%.4f" prints it.
double rounded(double value);

}  // namespace game::custom
