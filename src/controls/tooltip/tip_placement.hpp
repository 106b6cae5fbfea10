// Where a tip goes beside its target, without Lua: the preferred side, the
// opposite side when it does not fit, the side with more room when neither
// fits, the alignment along the target within the screen's margins, and the
// arrow that points back at the target's centre.
#pragma once

#include <optional>
#include <string_view>

namespace controls::tip {

inline constexpr double kArrowSize = 8;
inline constexpr double kBorderRadius = 4;
inline constexpr double kScreenMargin = 10;
// How near the arrow's centre may come to the tip's corners.
inline constexpr double kArrowMargin = kArrowSize * 1.414 / 2 + kBorderRadius + 2;

enum class Place { top, bottom, left, right };
enum class Align { start, center, end };

std::optional<Place> parse_place(std::string_view text);
std::optional<Align> parse_align(std::string_view text);
std::string_view place_name(Place place);

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

struct Placement {
  double x = 0, y = 0;              // the tip's position
  double arrow_x = 0, arrow_y = 0;  // the arrow square's position inside the tip
  Place place = Place::top;         // the side it ended on
};

// The tip of size tip_w x tip_h for `target`, on a root `screen_w` x
// `screen_h`, preferring `place`, aligned by `align`.
Placement place_tip(const Box& target, double screen_w, double screen_h, double tip_w, double tip_h,
                    Place place, Align align);

// The library's clamp: swaps the bounds when the lower exceeds the upper.
double clamp(double value, double low, double high);

}  // namespace controls::tip
