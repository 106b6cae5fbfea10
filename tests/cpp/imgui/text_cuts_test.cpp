// Marked ranges cut into label pieces.
#include "imgui/kit/text_cuts.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using imgui::kit::ByteRange;
using imgui::kit::Mark;

// Each piece as its text, marked with * (highlight) or # (chosen).
std::string pieces(const std::string& text, const std::vector<ByteRange>& ranges, std::optional<std::int64_t> rank) {
  std::string out;
  // The cutter sees only the length of the text; its pieces come back as offsets from 0 with the
  // end excluded.
  for (const auto& cut : imgui::kit::cut(text.size(), ranges, rank)) {
    const char mark = cut.mark == Mark::plain ? ' ' : cut.mark == Mark::chosen ? '#' : '*';
    out += "[" + std::string(1, mark) + text.substr(cut.begin, cut.end - cut.begin) + "]";
  }
  return out;
}

TEST(TextCuts, PiecesAroundEachRange) {
  constexpr auto kFar = std::numeric_limits<std::int64_t>::max();
  struct Row {
    std::vector<ByteRange> ranges;
    std::optional<std::int64_t> rank;
    const char* pieces;
  };
  // Ranges count from 1 with both ends included, and rank picks the chosen range, also from 1: {2,
  // 3} is 'bc', and rank 2 marks 'f'. Plain pieces stay even when empty. In {5, 3} the text before
  // stops at 4 and the text after starts at 4, so 'd' appears twice. The kFar rows need clamping
  // before any addition, which would overflow.
  const Row rows[] = {
      {{{2, 3}, {6, 6}}, 2, "[ a][*bc][ de][#f][ gh]"},
      {{{1, 8}}, 1, "[ ][#abcdefgh][ ]"},
      {{{0, 2}}, std::nullopt, "[ ][*ab][ cdefgh]"},
      {{{7, 20}}, std::nullopt, "[ abcdef][*gh][ ]"},
      {{{5, 3}}, std::nullopt, "[ abcd][*][ defgh]"},
      {{{-kFar, kFar}}, 1, "[ ][#abcdefgh][ ]"},
      {{{kFar, -kFar}}, std::nullopt, "[ abcdefgh][*][ abcdefgh]"},
      {{}, std::nullopt, "[ abcdefgh]"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(pieces("abcdefgh", row.ranges, row.rank), row.pieces) << row.pieces;
  }
}

}  // namespace
