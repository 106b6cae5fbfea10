// The lexical parts of the JSON reader's grammar, over plain text: numbers
// (the real alternative first, then the integer one) and quoted texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace framework::json_scan {

struct Number {
  enum class Kind {
    none,          // neither alternative matches
    integer,       // a whole number in the 64-bit signed range
    out_of_range,  // a whole number outside it: matched, but gives absent
    real,
  };
  Kind kind = Kind::none;
  std::size_t end = 0;  // just past the matched text
  std::int64_t integer = 0;
  double real = 0;
};

// At `pos`: a real (optional minus, a lone 0 or 1-9 and digits, then a point
// and any digits with an optional exponent, or an exponent alone), else an
// integer (a lone 0, or an optional minus, 1-9 and digits).
Number scan_number(std::string_view text, std::size_t pos);

struct String {
  bool ok = false;
  std::size_t end = 0;     // just past the closing quote
  std::string_view value;  // into the text itself, or into the scratch text
};

// At text[pos] == '"': the characters up to the closing quote. Tab, carriage
// return and line feed may not appear raw. The escapes \t \n \r \" \\ \/ \b
// \f and \uXXXX (UTF-8, surrogate pairs joined, a lone surrogate as U+FFFD)
// are decoded; a backslash before anything else stays in the text.
String scan_string(std::string_view text, std::size_t pos, std::string& scratch);

}  // namespace framework::json_scan
