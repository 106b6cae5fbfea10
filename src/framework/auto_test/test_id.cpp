/*
 * Scans a launch argument once from left to right, splits the first usable run of non-space
 * characters into a map part and a 14-digit time, and formats that time for reading.
 */
#include "framework/auto_test/test_id.hpp"

#include <cctype>

namespace framework::auto_test {

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<TestId> read_test_id(std::string_view value) {
  const size_t n = value.size();
  for (size_t start = 0; start < n; ++start) {
    if (is_space(value[start])) continue;
    // `value[start]` is not a space, so `end` passes `start` and `end - 1` cannot wrap.
    size_t end = start;
    while (end < n && !is_space(value[end])) ++end;
    // The "_" followed by a digit that ends the longest map part.
    for (size_t mark = end - 1; mark > start; --mark) {
      if (value[mark] != '_' || mark + 1 >= n || !is_digit(value[mark + 1])) continue;
      size_t digits_end = mark + 1;
      while (digits_end < n && is_digit(value[digits_end])) ++digits_end;
      // The last mark decides alone: "a_1_20240102030405" gives map "a_1", while
      // "a_20240102030405_7" gives nothing, with no retry at the earlier "_".
      if (digits_end - (mark + 1) != 14) return std::nullopt;
      return TestId{std::string(value.substr(start, mark - start)),
                    std::string(value.substr(mark + 1, 14))};
    }
    // A later start inside this run sees only the same marks.
    start = end;
  }
  return std::nullopt;
}

std::string launch_time_text(const TestId& id) {
  const std::string& d = id.digits;
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " + d.substr(8, 2) +
         ":" + d.substr(10, 2) + ":" + d.substr(12, 2);
}

}  // namespace framework::auto_test
