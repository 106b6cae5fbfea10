/*
 * Reads colour texts into channels held as doubles, blends them and writes them back as rgba text.
 * A small cursor reader serves the rgb and rgba forms, and hex is read directly. merge joins the
 * parts: it decodes both texts, moves each channel of the lower colour towards the upper one by
 * the upper alpha, and encodes the result. Failure travels as an empty optional.
 */
#include "controls/library_math/colors.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace controls::colors {

namespace {

// A cursor over the text: `at` moves past what has been read and stays within the text's length.
struct Reader {
  std::string_view text;
  size_t at = 0;

  bool literal(std::string_view word) {
    // The cursor moves only on a match, so a failed try leaves it in place.
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }
  void spaces() {
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  }
  bool digit() const { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }
  // Decimal digits as a number; nothing when there is none.
  std::optional<double> integer() {
    if (!digit()) return std::nullopt;
    // Summed as a double, so a long run of digits grows large or infinite instead of overflowing
    // an integer.
    double value = 0;
    while (digit()) value = value * 10 + (text[at++] - '0');
    return value;
  }
  // Digits with an optional point that has at least one digit behind it.
  std::optional<double> decimal() {
    // Takes "1", "0.5" and ".5", but refuses "1." and a lone point.
    const size_t start = at;
    while (digit()) ++at;
    if (at < text.size() && text[at] == '.') {
      const size_t point = at++;
      if (!digit()) {
        at = point;
        return std::nullopt;
      }
      while (digit()) ++at;
    }
    if (at == start) return std::nullopt;
    // strtod needs a terminating zero, which a view does not promise, hence the copy.
    return std::strtod(std::string(text.substr(start, at - start)).c_str(), nullptr);
  }
  // white space, a number read by `read`, white space.
  template <typename Read>
  std::optional<double> spaced(Read read) {
    spaces();
    auto value = read();
    spaces();
    return value;
  }
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Rgba> decode_hex(std::string_view text) {
  if (text.size() < 7 || text[0] != '#') return std::nullopt;
  double channels[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hex_digit(text[1 + 2 * i]);
    const int low = hex_digit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    // "#FF8000" gives 15 * 16 + 15 = 255, then 8 * 16 + 0 = 128, then 0.
    channels[i] = high * 16 + low;
  }
  return Rgba{channels[0], channels[1], channels[2], 1};
}

std::optional<Rgba> decode_functional(std::string_view text, bool alpha) {
  Reader in{text};
  if (!in.literal(alpha ? "rgba(" : "rgb(")) return std::nullopt;
  double channels[3];
  for (int i = 0; i < 3; ++i) {
    auto value = in.spaced([&] { return in.integer(); });
    // The third channel ends with a comma when an alpha follows and with the closing bracket
    // otherwise. Channels are not limited to 255 here.
    if (!value || !in.literal(i < 2 || alpha ? "," : ")")) return std::nullopt;
    channels[i] = *value;
  }
  double a = 1;
  if (alpha) {
    auto value = in.spaced([&] { return in.decimal(); });
    if (!value || !in.literal(")")) return std::nullopt;
    a = *value;
  }
  return Rgba{channels[0], channels[1], channels[2], a};
}

}  // namespace

std::optional<Rgba> decode(std::string_view text) {
  // The three openings exclude each other, since "rgba(" does not match "rgb(", so at most one
  // reader succeeds.
  if (auto color = decode_hex(text)) return color;
  if (auto color = decode_functional(text, false)) return color;
  return decode_functional(text, true);
}

namespace {

// A channel rounded down for "%d": a value past the integer range (a text
// of twenty digits, or infinity) takes the nearest end, NaN takes 0.
int whole_channel(double value) {
  constexpr double kLow = std::numeric_limits<int>::min();
  constexpr double kHigh = std::numeric_limits<int>::max();
  const double whole = std::floor(value);
  if (std::isnan(whole)) return 0;
  // Limited while still a double, because converting a value outside the int range is undefined.
  return static_cast<int>(whole < kLow ? kLow : whole > kHigh ? kHigh : whole);
}

}  // namespace

std::string encode(const Rgba& color) {
  char text[96];
  std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%f)", whole_channel(color.r), whole_channel(color.g),
                whole_channel(color.b), color.a);
  return text;
}

double lerp(double from, double to, double t) {
  if (t < 0) return from;
  if (t > 1) return to;
  return from + (to - from) * t;
}

double clamp(double value, double left, double right) {
  if (left > right) std::swap(left, right);
  if (value < left) return left;
  if (value > right) return right;
  return value;
}

std::optional<std::string> merge(std::string_view dst, std::string_view src) {
  const auto over = decode(src);
  if (!over) return std::nullopt;
  const auto under = decode(dst);
  if (!under) return std::nullopt;
  // White at alpha 0.5 over "#000000" gives 127.5 per channel, written as
  // "rgba(127,127,127,1.000000)".
  return encode({lerp(under->r, over->r, over->a), lerp(under->g, over->g, over->a),
                 lerp(under->b, over->b, over->a), under->a});
}

}  // namespace controls::colors
