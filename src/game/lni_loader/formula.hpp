// Formulas of game records: a formula line compiled to the text of a script
// chunk taking (level, unit), the compiled map of a record's `computed`
// text, and the text form of a formula's value. Plain C++.
//
// In a formula, 'name' reads the unit attribute `name` (the unit's `get`),
// [a, b] is a level list (see compile_formula), `_l` is the normalised level
// (level - 1) / (max_level - 1), 0 when max_level is 1 or less, and `_u`
// the unit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game::formula {

// The chunk text of one formula for a record of `max_level` levels.
std::string compile_formula(std::string_view formula, std::int64_t max_level);

// The compiled map of a `computed` text: per field, in the order of first
// appearance, the chunk text of its last line. Lines are split at "\n" and
// trimmed; a line without "=" is ignored.
std::vector<std::pair<std::string, std::string>> compile_computed(std::string_view text,
                                                                  std::int64_t max_level);

// A number as `format` writes it: "%.3f" without trailing zeros or a
// trailing point.
std::string real_text(double value);

// White space (space, tab, carriage return, line feed, vertical tab, form
// feed) removed at both ends.
std::string_view trim(std::string_view text);

// Replaces every shortest run from `open` up to the next `close` with what
// `replace` gives for its inner text; a run for which it gives nothing
// stays as written. `Replace`: std::optional<std::string>(std::string_view).
template <class Replace>
std::string replace_runs(std::string_view text, std::string_view open, char close,
                         Replace&& replace) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t start = text.find(open, pos);
    if (start == std::string_view::npos) break;
    const std::size_t inner = start + open.size();
    const std::size_t end = text.find(close, inner);
    if (end == std::string_view::npos) break;
    out.append(text.substr(pos, start - pos));
    if (std::optional<std::string> value = replace(text.substr(inner, end - inner))) {
      out.append(*value);
    } else {
      out.append(text.substr(start, end + 1 - start));
    }
    pos = end + 1;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace game::formula
