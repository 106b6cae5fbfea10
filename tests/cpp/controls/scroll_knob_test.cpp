// A scroll strip's knob for short and long content.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls/scroll_rect/scroll_knob.hpp"

namespace {

namespace scroll = controls::scroll;

// The 20 pixel minimum is turned into a fraction of the track: on 200 pixels it is 0.1, which
// replaces a visible 0.05. In these cases the strip shows only when the resulting fraction is
// below 1.
TEST(ScrollKnob, SizesForShortAndLongContent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double visible;
    std::optional<double> track;
    double fraction;
    bool show;
  } cases[] = {
      {"no items: nothing to measure", nan, 200, 1, false},
      {"no items: the whole content shows", inf, 200, 1, false},
      {"short content fits", 1, 200, 1, false},
      {"short content, more than fits", 2.5, 200, 1, false},
      {"a quarter visible", 0.25, 400, 0.25, true},
      {"long content: the knob keeps 20 pixels", 0.05, 200, 0.1, true},
      {"long content, no rectangle yet: no minimum", 0.05, std::nullopt, 0.05, true},
      {"a track shorter than 20 pixels hides the strip", 0.5, 15, 1, false},
      {"... and a knob wider than the track stays so", 1.2, 15, 1.2, false},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(scroll::knob_fraction(c.visible, c.track), c.fraction, 1e-9) << c.what;
    const auto layout = scroll::place_knob(1, c.visible, c.track);
    EXPECT_EQ(layout.show, c.show) << c.what;
    // A NaN visible fraction must not leak into the knob's position.
    EXPECT_FALSE(std::isnan(layout.before)) << c.what;
  }
  // At value 1 the knob's end meets the track's end.
  const auto end = scroll::place_knob(1, 0.05, 200);
  EXPECT_NEAR(end.before + end.knob, 1, 1e-12);
  // A value beyond the range is held at 1, so the knob starts at the whole free length, 1 - 0.25.
  EXPECT_NEAR(scroll::place_knob(3, 0.25, 400).before, 0.75, 1e-12);
}

TEST(ScrollKnob, DragsMoveOverTheFreeLengthOfTheTrack) {
  // A quarter knob leaves 300 of the 400 pixels free, so 30 pixels add 0.1 to the value.
  EXPECT_NEAR(*scroll::dragged(0.2, 30, 0.25, 400), 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(*scroll::dragged(0.2, 1000, 0.25, 400), 1);
  EXPECT_DOUBLE_EQ(*scroll::dragged(0.2, -1000, 0.25, 400), 0);
  // Pixels can't be turned into a value without a track length, and a knob that fills the track
  // leaves no free length to divide by. Both give no value instead of 0, which would be a real
  // position.
  EXPECT_FALSE(scroll::dragged(0.2, 30, 0.25, std::nullopt).has_value());
  EXPECT_FALSE(scroll::dragged(0.2, 30, 1, 400).has_value());
}

TEST(ScrollKnob, StripsDoNotMeetInTheCorner) {
  // The argument says whether the other strip shows too; each strip then gives way at the end
  // where the two would cross.
  EXPECT_DOUBLE_EQ(scroll::vertical_margins(true).bottom, 11);
  EXPECT_DOUBLE_EQ(scroll::horizontal_margins(true).right, 11);
  const auto alone = scroll::vertical_margins(false);
  EXPECT_EQ(alone.top + alone.bottom + alone.left + alone.right, 12);
}

}  // namespace
