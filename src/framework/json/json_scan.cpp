/*
 * Recognises numbers and quoted texts at a given position without touching Lua or throwing; a
 * failed match is reported in the result and the caller decides what to do. Both scanners return
 * the end of the match, from which the caller continues. Number scanning first finds the extent of
 * the text and then converts it, while string scanning copies only once it meets a backslash.
 */
#include "framework/json/json_scan.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace framework::json_scan {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Just past an exponent ("e" or "E", an optional sign, digits) at `i`, or
// `i` itself when there is none.
std::size_t exponent_end(std::string_view s, std::size_t i) {
  if (i >= s.size() || (s[i] != 'e' && s[i] != 'E')) return i;
  std::size_t j = i + 1;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  // Without a digit the exponent is not taken at all: in 1e+ the match ends after the 1, and e+ is
  // left for the caller.
  if (j >= s.size() || !is_digit(s[j])) return i;
  while (j < s.size() && is_digit(s[j])) ++j;
  return j;
}

double to_real(std::string_view digits) {
  double value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // In this case from_chars leaves value untouched, so 1e999 would otherwise come out as 0.
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow to an infinity or underflow towards zero: strtod gives the
    // correctly rounded value where from_chars gives none.
    const std::string copy(digits);
    value = std::strtod(copy.c_str(), nullptr);
  }
  return value;
}

Number whole_number(std::string_view s, std::size_t pos, std::size_t end) {
  const bool negative = s[pos] == '-';
  const std::size_t first = pos + (negative ? 1 : 0);
  Number number;
  number.end = end;
  // The first digit is nonzero unless the number is a lone 0, so 20 digits are at least 10^19 and
  // exceed the signed range. Up to 19 digits stay below 2^64, so the sum below cannot wrap.
  if (end - first > 19) {
    number.kind = Number::Kind::out_of_range;
    return number;
  }
  std::uint64_t magnitude = 0;
  for (std::size_t i = first; i < end; ++i) magnitude = magnitude * 10 + (s[i] - '0');
  // The negative side reaches one further: 9223372036854775808 fits only with a minus.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  if (magnitude > limit) {
    number.kind = Number::Kind::out_of_range;
    return number;
  }
  number.kind = Number::Kind::integer;
  // Negating while unsigned avoids signed overflow for the lowest value, whose magnitude 2^63 has
  // no positive int64 counterpart.
  number.integer = negative ? static_cast<std::int64_t>(0 - magnitude)
                            : static_cast<std::int64_t>(magnitude);
  return number;
}

}  // namespace

Number scan_number(std::string_view s, std::size_t pos) {
  const std::size_t n = s.size();
  // The real alternative.
  std::size_t i = pos;
  if (i < n && s[i] == '-') ++i;
  const std::size_t int_start = i;
  if (i < n && s[i] == '0') {
    ++i;
  } else if (i < n && s[i] >= '1' && s[i] <= '9') {
    while (i < n && is_digit(s[i])) ++i;
  }
  if (i > int_start) {
    std::size_t end = i;
    if (i < n && s[i] == '.') {
      end = i + 1;
      while (end < n && is_digit(s[end])) ++end;
      end = exponent_end(s, end);
    } else {
      end = exponent_end(s, i);
    }
    // Only a point or an exponent makes a real. For 12 end equals i and the integer alternative
    // takes over; 12. is already a real, with end one past i.
    if (end > i) {
      Number number;
      number.kind = Number::Kind::real;
      number.end = end;
      number.real = to_real(s.substr(pos, end - pos));
      return number;
    }
  }
  // The integer alternative: a lone 0 (never with a minus), or 1-9 and digits.
  if (pos < n && s[pos] == '0') return whole_number(s, pos, pos + 1);
  i = pos;
  if (i < n && s[i] == '-') ++i;
  // A minus followed by 0 stops here, so -0 matches nothing although -0.0 was accepted above as a
  // real.
  if (i >= n || s[i] < '1' || s[i] > '9') return {};
  while (i < n && is_digit(s[i])) ++i;
  return whole_number(s, pos, i);
}

namespace {

// Each continuation byte carries six bits below the 0x80 marker: U+00E9 becomes C3 A9. Surrogates
// must be dealt with by the caller, as they are not filtered here.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Bytes that end a plain run inside a quoted text.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'"', '\\', '\t', '\r', '\n'}) table[c] = true;
  return table;
}();

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of "\uXXXX" at `i`, or -1.
long code_unit(std::string_view s, std::size_t i) {
  // The length test comes first so that the indexing stays in bounds, also when the caller probes
  // for a second unit past the end.
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int digit = hex_value(s[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// Decodes the escape at s[i] == '\\' into `out`; returns the index after it.
std::size_t decode_escape(std::string_view s, std::size_t i, std::string& out) {
  const char next = i + 1 < s.size() ? s[i + 1] : '\0';
  switch (next) {
    case 't': out.push_back('\t'); return i + 2;
    case 'n': out.push_back('\n'); return i + 2;
    case 'r': out.push_back('\r'); return i + 2;
    case '"': out.push_back('"'); return i + 2;
    case '\\': out.push_back('\\'); return i + 2;
    case '/': out.push_back('/'); return i + 2;
    case 'b': out.push_back('\b'); return i + 2;
    case 'f': out.push_back('\f'); return i + 2;
    case 'u': {
      const long unit = code_unit(s, i);
      // Malformed hex digits fall through to the plain backslash case; the u and what follows are
      // then read as ordinary text.
      if (unit < 0) break;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        const long low = code_unit(s, i + 6);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                               (static_cast<char32_t>(low) - 0xDC00));
          return i + 12;
        }
        // Only the first escape is consumed here, so whatever follows the lone high surrogate is
        // still decoded on its own.
        append_utf8(out, 0xFFFD);
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        append_utf8(out, 0xFFFD);
      } else {
        append_utf8(out, static_cast<char32_t>(unit));
      }
      return i + 6;
    }
    default: break;
  }
  // Not an escape: the backslash is a character of its own.
  out.push_back('\\');
  return i + 1;
}

}  // namespace

String scan_string(std::string_view s, std::size_t pos, std::string& scratch) {
  const std::size_t n = s.size();
  std::size_t i = pos + 1;
  while (i < n && !kStops[static_cast<unsigned char>(s[i])]) ++i;
  // No escape was met, so the value points straight into the source and scratch stays untouched.
  if (i < n && s[i] == '"') return {true, i + 1, s.substr(pos + 1, i - pos - 1)};
  if (i >= n || s[i] != '\\') return {};
  // Keeps the plain run read so far. From here the value lives in scratch, so it holds only until
  // scratch is next changed.
  scratch.assign(s.data() + pos + 1, i - pos - 1);
  while (i < n) {
    const char c = s[i];
    if (c == '"') return {true, i + 1, scratch};
    if (c == '\\') {
      i = decode_escape(s, i, scratch);
      continue;
    }
    // Quote and backslash are handled above, which leaves a raw tab, carriage return or line feed:
    // the whole text is refused.
    if (kStops[static_cast<unsigned char>(c)]) return {};
    const std::size_t run = i;
    while (i < n && !kStops[static_cast<unsigned char>(s[i])]) ++i;
    scratch.append(s.data() + run, i - run);
  }
  return {};
}

}  // namespace framework::json_scan
