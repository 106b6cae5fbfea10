#include "framework/text/text_forms.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace framework::text {

std::string_view real_text(double value, char (&buffer)[kNumberTextSize]) {
  // to_chars with a precision writes what printf's "%.14g" writes, in the
  // "C" locale, without printf's cost.
  const auto result = std::to_chars(buffer, buffer + kNumberTextSize - 3, value,
                                    std::chars_format::general, 14);
  char* end = result.ptr;
  if (std::strspn(buffer, "-0123456789") == static_cast<std::size_t>(end - buffer)) {
    *end++ = '.';
    *end++ = '0';
  }
  return {buffer, static_cast<std::size_t>(end - buffer)};
}

std::string_view json_real_text(double value, char (&buffer)[kNumberTextSize]) {
  if (!std::isfinite(value)) return "0";
  return real_text(value, buffer);
}

void append_integer(std::string& out, std::int64_t value) {
  char buffer[kNumberTextSize];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

namespace {

// For each byte: 0 when it goes out unchanged, otherwise the letter that
// follows the backslash; one table for each quote byte.
constexpr std::array<char, 256> escapes(char quote) {
  std::array<char, 256> table{};
  table['\\'] = '\\';
  table['\r'] = 'r';
  table['\n'] = 'n';
  table['\t'] = 't';
  table[static_cast<unsigned char>(quote)] = quote;
  return table;
}

constexpr std::array<char, 256> kDoubleQuoted = escapes('"');
constexpr std::array<char, 256> kSingleQuoted = escapes('\'');

}  // namespace

void append_escaped(std::string& out, std::string_view text, char quote) {
  const auto& table = quote == '\'' ? kSingleQuoted : kDoubleQuoted;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const char* run = p;
    while (p != end && table[static_cast<unsigned char>(*p)] == 0) ++p;
    out.append(run, p);
    if (p == end) break;
    out.push_back('\\');
    out.push_back(table[static_cast<unsigned char>(*p)]);
    ++p;
  }
}

}  // namespace framework::text
