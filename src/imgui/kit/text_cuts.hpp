// Marked ranges of a text, cut into the pieces the widgets draw as labels:
// before each range the plain text since the last range, then the range
// itself, and last the plain rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace imgui::kit {

// First and last byte of a range, counted from 1, both included.
struct ByteRange {
  std::int64_t st = 0;
  std::int64_t ed = 0;
};

enum class Mark { plain, highlight, chosen };

// The bytes [begin, end) of the text (counted from 0), empty when equal.
struct Cut {
  size_t begin = 0;
  size_t end = 0;
  Mark mark = Mark::plain;
};

// Positions are held within the text, so a range reaching past either end
// gives the bytes that are there, and one that runs backwards gives none.
// The range whose number (from 1) equals `rank` is chosen.
std::vector<Cut> cut(size_t length, std::span<const ByteRange> ranges, std::optional<std::int64_t> rank);

}  // namespace imgui::kit
