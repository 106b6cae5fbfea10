// Selector texts into elements: "@" and "#" segments split in two, empty
// segments kept.
#include <gtest/gtest.h>

#include "gui/selector/selector_text.hpp"

namespace {

using framework::selector::parse_selector_text;
using Elements = std::vector<std::string>;

TEST(SelectorText, SegmentsBecomeStepsAndKeys) {
  // Empty pieces are elements too: "" gives one empty string rather than an empty list, and "@"
  // gives the mark followed by one.
  const std::pair<const char*, Elements> cases[] = {
      {"@p3.layout.height", {"@", "p3", "layout", "height"}},
      {"@a.@b.c", {"@", "a", "@", "b", "c"}},
      {"@", {"@", ""}},
      {"", {""}},
      {"data", {"data"}},
      {"a@b", {"a@b"}},
      {"#x.y", {"#", "x", "y"}},
      {".a..", {"", "a", "", ""}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_selector_text(text), expected) << text;
}

}  // namespace
