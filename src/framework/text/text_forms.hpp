// Text forms the framework's writers share: number texts, the five-byte
// escapes of quoted texts, and the nesting limit of records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace framework::text {

// Records nested deeper than this are refused by the readers and writers,
// so hostile input ends in an error instead of exhausting the stack.
inline constexpr int kMaxNesting = 1000;

// Room for any of the number texts below.
inline constexpr std::size_t kNumberTextSize = 40;

// The script language's own text of a real number: at most 14 significant
// digits, trailing zeros removed, exponent form below 1e-4 and from 1e14 on,
// ".0" added when the result holds digits and a minus sign only
// ("3.0", "0.1", "1e+20", "inf", "-nan"). Writes into `buffer`.
std::string_view real_text(double value, char (&buffer)[kNumberTextSize]);

// The JSON writer's number form of a real: as `real_text`, except that
// infinities and not-a-number, which JSON cannot hold, are written as "0".
std::string_view json_real_text(double value, char (&buffer)[kNumberTextSize]);

void append_integer(std::string& out, std::int64_t value);

// As append_integer, into `out`, which has room for kNumberTextSize bytes;
// returns the end of what was written.
char* write_integer(char* out, std::int64_t value);

// Appends `text` with backslash, carriage return, line feed, tab and `quote`
// escaped by a backslash (as \\, \r, \n, \t and \<quote>); between double
// quotes (JSON) every other byte below 0x20 is written as \u00XX. Every
// other byte goes out unchanged. `quote` is '"' or '\''. The quotes
// themselves are not written.
void append_escaped(std::string& out, std::string_view text, char quote);

// The most bytes the escaped form of `size` bytes takes.
constexpr std::size_t escaped_room(std::size_t size, char quote) {
  return (quote == '"' ? 6 : 2) * size;
}

// As append_escaped, into `out`, which has escaped_room(text's size, quote)
// bytes of room; returns the end of what was written.
char* write_escaped(char* out, std::string_view text, char quote);

}  // namespace framework::text
