// The virtualised tree's arithmetic of the viewport: rows from a height,
// the knob's height, travel and the first row it points at, and the last
// first row a refresh allows. Plain numbers, no Lua.
#pragma once

#include <cstdint>
#include <optional>

namespace controls::new_tree {

inline constexpr double kRowHeight = 30;
inline constexpr double kSmallestKnob = 50;
// Heights past this are no viewport a host gives; they count as not given.
inline constexpr double kTallest = 1e6;

// The rows a viewport of `height` pixels holds (rounded up); nothing for a
// height that is not a finite number from 0 to kTallest.
std::optional<std::int64_t> capacity_for(double height);

// The highest first row: total + 1 - capacity, 0 when that is negative.
std::int64_t last_top(std::int64_t total, std::int64_t capacity);

struct Knob {
  double height = 0;
  bool can_show = false;  // not all visible nodes fit
};
// The knob for `total` visible nodes: capacity / total x the viewport's
// height, at least kSmallestKnob; with no visible node there is none (its
// height is the viewport's).
Knob knob_for(std::int64_t capacity, std::int64_t total, double ui_height);

struct KnobMove {
  double offset = 0;
  std::int64_t first_row = 0;
};
// The knob at `offset` moved by `by` pixels: the new offset, limited to the
// travel (viewport height - knob height), and the first row it gives,
// floor(offset x (total + 1 - capacity) / travel); with no travel, 0 and 0.
KnobMove move_knob(double offset, double by, double knob_height, double ui_height, std::int64_t total,
                   std::int64_t capacity);

}  // namespace controls::new_tree
