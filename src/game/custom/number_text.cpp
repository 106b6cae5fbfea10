/*
 * Prints numbers as text, either under a conversion read from data or in one of the formatter's
 * own notations. parse_conversion checks the text and fills a Conversion; formatted then chooses a
 * printf format by its letter and passes on just the precision, and padded applies the width
 * afterwards. plain, coefficient_text and rounded need no conversion. No state is kept between
 * calls.
 */
#include "game/custom/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace game::custom {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Zeros go in behind a leading sign and spaces in front of it: "-5" at width 4 becomes "-005" or "
// -5". A text that is already wide enough is never cut.
std::string padded(std::string text, const Conversion& c) {
  const auto width = static_cast<std::size_t>(c.width);
  if (text.size() >= width) return text;
  if (c.zero) {
    const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    text.insert(sign, width - text.size(), '0');
  } else {
    text.insert(0, width - text.size(), ' ');
  }
  return text;
}

}  // namespace

bool Conversion::integral() const { return std::strchr("diouxX", letter) != nullptr; }

// Looser than parse_conversion: "1.2.3f" passes here and is refused there, so run_text raises an
// error for it instead of reading it as part of the expression.
bool suffix_shape(std::string_view text) {
  if (text.empty() || !is_letter(text.back())) return false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (!is_digit(text[i]) && text[i] != '.') return false;
  }
  return true;
}

std::optional<Conversion> parse_conversion(std::string_view fmt, std::string& error) {
  Conversion c;
  std::size_t i = 0;
  bool wide = false;
  // Reads at most three digits, the third only to detect a count over two digits, so `value`
  // cannot overflow. Without digits it gives 0, which makes "." alone a precision of 0.
  auto count = [&]() {
    const std::size_t start = i;
    int value = 0;
    while (i < fmt.size() && is_digit(fmt[i]) && i - start < 3) value = value * 10 + (fmt[i++] - '0');
    if (i - start > 2) wide = true;
    return value;
  };
  // A leading zero is the padding flag and not part of the width: "08d" means zero padding to
  // width 8.
  if (i < fmt.size() && fmt[i] == '0') {
    c.zero = true;
    ++i;
  }
  c.width = count();
  if (i < fmt.size() && fmt[i] == '.') {
    ++i;
    c.precision = count();
  }
  if (wide) {
    error = "the format '" + std::string(fmt) + "' is too wide";
    return std::nullopt;
  }
  // Exactly one character must be left. The test for '\0' is needed because strchr also finds the
  // terminator of its list.
  if (i + 1 != fmt.size() || fmt[i] == '\0' || std::strchr("diouxXeEfFgGaA", fmt[i]) == nullptr) {
    error = "'" + std::string(fmt) + "' is not a number format";
    return std::nullopt;
  }
  c.letter = fmt[i];
  return c;
}

// The letters o, u, x and X print the unsigned bit pattern, so -1 under x gives sixteen f. A
// negative precision counts as omitted in printf, which is why the default of -1 needs no case of
// its own.
std::string formatted(std::int64_t value, const Conversion& c) {
  char buffer[512];
  const auto as_unsigned = static_cast<unsigned long long>(value);
  const auto as_signed = static_cast<long long>(value);
  switch (c.letter) {
    case 'o': std::snprintf(buffer, sizeof buffer, "%.*llo", c.precision, as_unsigned); break;
    case 'u': std::snprintf(buffer, sizeof buffer, "%.*llu", c.precision, as_unsigned); break;
    case 'x': std::snprintf(buffer, sizeof buffer, "%.*llx", c.precision, as_unsigned); break;
    case 'X': std::snprintf(buffer, sizeof buffer, "%.*llX", c.precision, as_unsigned); break;
    default: std::snprintf(buffer, sizeof buffer, "%.*lld", c.precision, as_signed); break;
  }
  return padded(buffer, c);
}

// With the largest double and precision 99, "%.*f" needs 309 digits, a point, 99 decimals and a
// sign, 410 characters, which fits the buffer. Raising the limit on counts in parse_conversion
// means checking this size again.
std::string formatted(double value, const Conversion& c) {
  char buffer[512];
  switch (c.letter) {
    case 'e': std::snprintf(buffer, sizeof buffer, "%.*e", c.precision, value); break;
    case 'E': std::snprintf(buffer, sizeof buffer, "%.*E", c.precision, value); break;
    case 'F': std::snprintf(buffer, sizeof buffer, "%.*F", c.precision, value); break;
    case 'g': std::snprintf(buffer, sizeof buffer, "%.*g", c.precision, value); break;
    case 'G': std::snprintf(buffer, sizeof buffer, "%.*G", c.precision, value); break;
    case 'a': std::snprintf(buffer, sizeof buffer, "%.*a", c.precision, value); break;
    case 'A': std::snprintf(buffer, sizeof buffer, "%.*A", c.precision, value); break;
    default: std::snprintf(buffer, sizeof buffer, "%.*f", c.precision, value); break;
  }
  return padded(buffer, c);
}

std::string plain(double value) {
  char buffer[512];
  // Infinities and NaN take the other branch. That branch can still end in a zero: 2.04 gives
  // "2.0", while 2 gives "2".
  if (std::isfinite(value) && value == std::floor(value)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
  }
  return buffer;
}

std::string coefficient_text(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14g", value);
  std::string text = buffer;
  // "3" becomes "3.0", but "0.5" and "1e+20" stay as they are, since the point or the exponent
  // already marks them as real numbers.
  if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
  return text;
}

// Removes the noise of a floating-point subtraction: 10.1 - 10 is slightly below 0.1 and comes
// back as 0.1. push_value relies on this for its coefficients.
double rounded(double value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  return std::strtod(buffer, nullptr);
}

}  // namespace game::custom
