/*
 * Walks the ranges once, in list order, and gives two pieces per range plus a closing plain one,
 * so n ranges yield 2n + 1 cuts, empty ones included.
 */
#include "imgui/kit/text_cuts.hpp"

#include <algorithm>

namespace imgui::kit {

namespace {

// The bytes first..last (from 1, both included) held within 1..length.
Cut piece(size_t length, std::int64_t first, std::int64_t last, Mark mark) {
  const auto n = static_cast<std::int64_t>(length);
  first = std::max<std::int64_t>(first, 1);
  last = std::min(last, n);
  if (first > last) return {0, 0, mark};
  return {static_cast<size_t>(first - 1), static_cast<size_t>(last), mark};
}

}  // namespace

std::vector<Cut> cut(size_t length, std::span<const ByteRange> ranges, std::optional<std::int64_t> rank) {
  std::vector<Cut> cuts;
  cuts.reserve(ranges.size() * 2 + 1);
  std::int64_t next = 1;
  std::int64_t number = 0;
  for (const ByteRange& range : ranges) {
    ++number;
    // Positions come from scripts: kept away from the ends of the integers.
    const std::int64_t st = std::clamp<std::int64_t>(range.st, -1, static_cast<std::int64_t>(length) + 2);
    const std::int64_t ed = std::clamp<std::int64_t>(range.ed, -1, static_cast<std::int64_t>(length) + 2);
    // With length 10 and one range {3, 5}, the cuts are [0, 2) plain, [2, 5) marked and [5, 10)
    // plain.
    cuts.push_back(piece(length, next, st - 1, Mark::plain));
    // The number counts ranges, not pieces, so `rank` 2 chooses the second range even when the
    // first came out empty.
    cuts.push_back(piece(length, st, ed, rank && *rank == number ? Mark::chosen : Mark::highlight));
    next = ed + 1;
  }
  cuts.push_back(piece(length, next, static_cast<std::int64_t>(length), Mark::plain));
  return cuts;
}

}  // namespace imgui::kit
