#include "framework/text/text_forms.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

char* write_integer(char* out, std::int64_t value) {
  return std::to_chars(out, out + kNumberTextSize, value).ptr;
}

void append_integer(std::string& out, std::int64_t value) {
  char buffer[kNumberTextSize];
  out.append(buffer, write_integer(buffer, value));
}

namespace {

// For each byte: 0 when it goes out unchanged, otherwise the letter that
// follows the backslash ('u' for the \u00XX form); one table for each quote
// byte.
constexpr std::array<char, 256> escapes(char quote) {
  std::array<char, 256> table{};
  if (quote == '"') {
    for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = 'u';
  }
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

// The high bit of each byte of the word that is below 0x20 (tab, carriage
// return and line feed among them), a backslash or the quote. Bytes above
// the first such byte (in significance) may be marked wrongly; the lowest
// mark is exact, and a word without marks goes out whole.
std::uint64_t escape_marks(std::uint64_t word, std::uint64_t quotes) {
  const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
  return below_space | has_zero(word ^ quotes) | has_zero(word ^ (kOnes * '\\'));
}

// The number of bytes before the first marked one (or one marked wrongly,
// which then goes out unchanged).
int unmarked_bytes(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(marks) / 8;
  return std::countl_zero(marks) / 8;
}

}  // namespace

char* write_escaped(char* out, std::string_view text, char quote) {
  const auto& table = quote == '\'' ? kSingleQuoted : kDoubleQuoted;
  const std::uint64_t quotes = kOnes * static_cast<unsigned char>(quote);
  const auto put = [&table](char* at, char c) {
    const auto byte = static_cast<unsigned char>(c);
    const char letter = table[byte];
    if (letter == 0) {
      *at = c;
      return at + 1;
    }
    at[0] = '\\';
    at[1] = letter;
    if (letter != 'u') return at + 2;
    constexpr const char* kHex = "0123456789abcdef";
    at[2] = '0';
    at[3] = '0';
    at[4] = kHex[byte >> 4];
    at[5] = kHex[byte & 0xf];
    return at + 6;
  };
  const char* p = text.data();
  const char* const end = p + text.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time, the same way as the words below.
  const __m128i quote_bytes = _mm_set1_epi8(quote);
  const __m128i backslashes = _mm_set1_epi8('\\');
  const __m128i below_space = _mm_set1_epi8(0x1f);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const __m128i marked =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote_bytes), _mm_cmpeq_epi8(bytes, backslashes)),
                     _mm_cmpeq_epi8(_mm_min_epu8(bytes, below_space), bytes));
    const auto marks = static_cast<unsigned>(_mm_movemask_epi8(marked));
    if (marks == 0) {
      out += 16;
      p += 16;
      continue;
    }
    const int clean = std::countr_zero(marks);
    out = put(out + clean, p[clean]);
    p += clean + 1;
  }
#endif
  // Eight bytes at a time: the word is stored whole, and the cursors move
  // past its unmarked bytes. With eight bytes or more still to read there is
  // room for sixteen more, so the store stays inside the room.
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    std::memcpy(out, &word, sizeof word);
    const std::uint64_t marks = escape_marks(word, quotes);
    if (marks == 0) {
      out += 8;
      p += 8;
      continue;
    }
    const int clean = unmarked_bytes(marks);
    out = put(out + clean, p[clean]);
    p += clean + 1;
  }
  while (p != end) out = put(out, *p++);
  return out;
}

void append_escaped(std::string& out, std::string_view text, char quote) {
  const std::size_t size = out.size();
  out.resize(size + escaped_room(text.size(), quote));
  char* const end = write_escaped(out.data() + size, text, quote);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace framework::text
