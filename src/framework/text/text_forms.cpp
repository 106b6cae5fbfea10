#include "framework/text/text_forms.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace framework::text {

std::string_view real_text(double value, char (&buffer)[kNumberTextSize]) {
  // to_chars with a precision writes what printf's "%.14g" writes, in the
  // "C" locale, without printf's cost.
  const auto result = std::to_chars(buffer, buffer + kNumberTextSize - 3, value,
                                    std::chars_format::general, 14);
  char* end = result.ptr;
  const std::string_view written(buffer, static_cast<std::size_t>(end - buffer));
  if (written.find_first_not_of("-0123456789") == std::string_view::npos) {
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

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Whether any byte of the word is below 0x20 (tab, carriage return and line
// feed among them), a backslash or the quote; a word of none of them goes
// out whole.
bool may_need_escape(std::uint64_t word, std::uint64_t quotes) {
  const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
  return (below_space | has_zero(word ^ quotes) | has_zero(word ^ (kOnes * '\\'))) != 0;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text, char quote) {
  const auto& table = quote == '\'' ? kSingleQuoted : kDoubleQuoted;
  const std::uint64_t quotes = kOnes * static_cast<unsigned char>(quote);
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* run = p;
  while (p != end) {
    std::uint64_t word;
    while (end - p >= 8) {
      std::memcpy(&word, p, sizeof word);
      if (may_need_escape(word, quotes)) break;
      p += 8;
    }
    const char* const stop = end - p >= 8 ? p + 8 : end;
    while (p != stop && table[static_cast<unsigned char>(*p)] == 0) ++p;
    if (p == stop) continue;
    out.append(run, p);
    out.push_back('\\');
    out.push_back(table[static_cast<unsigned char>(*p)]);
    run = ++p;
  }
  out.append(run, end);
}

}  // namespace framework::text
