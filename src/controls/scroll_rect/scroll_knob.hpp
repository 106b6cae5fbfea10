// A scroll strip's knob, without Lua: its share of the track (at least 20
// pixels, at most the whole track), the grow shares before it and of it,
// whether the strip shows, the value a drag gives, and the strips' margins.
#pragma once

#include <optional>

namespace controls::scroll {

inline constexpr double kMinKnob = 20;  // pixels

// The knob's fraction of a track `length` pixels long (nothing while the
// track has no rectangle: no minimum then), for the visible fraction
// `width` of the content. A track shorter than the minimum gives 1 or more.
double knob_fraction(double width, std::optional<double> length);

struct KnobLayout {
  double before = 0;  // grow share of the space before the knob
  double knob = 1;    // grow share of the knob
  bool show = false;  // the strip shows only while the knob is less than the track
};

KnobLayout place_knob(double value, double width, std::optional<double> length);

// The value after dragging the knob `offset` pixels from where it was
// pressed at `kept`; nothing when the track has no rectangle or the knob
// fills it.
std::optional<double> dragged(double kept, double offset, double width, std::optional<double> length);

struct Margins {
  double top = 0, bottom = 0, left = 0, right = 0;
};

// The vertical strip's margins and the horizontal one's: 3 everywhere, the
// ends that meet in the corner 8 more while both strips show.
Margins vertical_margins(bool both);
Margins horizontal_margins(bool both);

}  // namespace controls::scroll
