// Where a floating option list goes beside its box, without Lua: below or
// above the box when it fits, else on the side with more room, scrolling
// inside the screen's margin; held inside the margin across once its own
// width is known. A cascading sub list goes beside its parent list.
#pragma once

#include <optional>

namespace controls::select {

inline constexpr double kScreenMargin = 10;
// The list's padding above and below its rows (its corner radius, twice).
inline constexpr double kListPadding = 12;

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

struct Spot {
  double x = 0, top = 0, height = 0;
};

// Row height from the theme's regular line height.
inline double row_height(double line_height) { return line_height + 6; }
// The height a list of `rows` rows wants.
inline double list_height(double rows, double line_height) {
  return rows * row_height(line_height) + kListPadding;
}

// The list of wanted height `wanted` for the box `target` on a root of
// `root_w` x `root_h`; `own_w` is the list's width once known.
Spot place_list(const Box& target, double root_w, double root_h, double wanted, std::optional<double> own_w);

// A sub list of wanted height `wanted` opened by row `row` (from 1) of the
// parent list `parent`, rows `row_h` high.
Spot place_sub_list(const Box& parent, double root_w, double root_h, double wanted, double row,
                    double row_h);

}  // namespace controls::select
