/*
 * Works out in plain arithmetic where a tip, its arrow and its side end up on the screen.
 * place_tip drives the rest: it gets a position from beside, tests it with fits, and may move on
 * to the opposite side and then to the one larger_space picks. Alignment and clamping then act on
 * the other axis, and the arrow comes last because it depends on the final position. Nothing is
 * kept between calls.
 */
#include "controls/tooltip/tip_placement.hpp"

#include <utility>

namespace controls::tip {

namespace {

bool is_row(Place place) { return place == Place::left || place == Place::right; }

Place opposite(Place place) {
  switch (place) {
    case Place::top: return Place::bottom;
    case Place::bottom: return Place::top;
    case Place::left: return Place::right;
    case Place::right: return Place::left;
  }
  return place;
}

struct Point {
  double x = 0, y = 0;
};

// With a target at (100, 50) of 40 x 20 and a tip of 60 x 30, `top` gives x = 100 + 20 - 30 = 90
// and y = 50 - 30 - 8 = 12.
Point beside(const Box& t, double w, double h, Place place) {
  switch (place) {
    case Place::top: return {t.x + t.w / 2 - w / 2, t.y - h - kArrowSize};
    case Place::bottom: return {t.x + t.w / 2 - w / 2, t.y + t.h + kArrowSize};
    case Place::left: return {t.x - w - kArrowSize, t.y + t.h / 2 - h / 2};
    case Place::right: return {t.x + t.w + kArrowSize, t.y + t.h / 2 - h / 2};
  }
  return {};
}

// Only the placement axis counts, with strict comparisons.
bool fits(Point p, double w, double h, double sw, double sh, Place place) {
  if (is_row(place)) return p.x > kScreenMargin && p.x + w < sw - kScreenMargin;
  return p.y > kScreenMargin && p.y + h < sh - kScreenMargin;
}

// Compares the target's centre with the screen's, both doubled: x 700 and width 100 on a screen
// 1000 wide give 1500 > 1000, so the left has more room.
Place larger_space(const Box& t, double sw, double sh, Place place) {
  if (is_row(place)) return t.x * 2 + t.w > sw ? Place::left : Place::right;
  return t.y * 2 + t.h > sh ? Place::top : Place::bottom;
}

}  // namespace

std::optional<Place> parse_place(std::string_view text) {
  if (text == "top") return Place::top;
  if (text == "bottom") return Place::bottom;
  if (text == "left") return Place::left;
  if (text == "right") return Place::right;
  return std::nullopt;
}

std::optional<Align> parse_align(std::string_view text) {
  if (text == "start") return Align::start;
  if (text == "center") return Align::center;
  if (text == "end") return Align::end;
  return std::nullopt;
}

std::string_view place_name(Place place) {
  switch (place) {
    case Place::top: return "top";
    case Place::bottom: return "bottom";
    case Place::left: return "left";
    case Place::right: return "right";
  }
  return "top";
}

double clamp(double value, double low, double high) {
  if (low > high) std::swap(low, high);
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

Placement place_tip(const Box& t, double sw, double sh, double w, double h, Place place, Align align) {
  Point p = beside(t, w, h, place);
  if (!fits(p, w, h, sw, sh, place)) {
    place = opposite(place);
    p = beside(t, w, h, place);
    if (!fits(p, w, h, sw, sh, place)) {
      place = larger_space(t, sw, sh, place);
      p = beside(t, w, h, place);
    }
  }
  if (is_row(place)) {
    if (align == Align::start) p.y = t.y;
    if (align == Align::end) p.y = t.y + t.h - h;
    // A tip taller than the room between the margins reverses the bounds, and clamp swaps them:
    // height 120 on a screen 100 high gives the range -30 to 10.
    p.y = clamp(p.y, kScreenMargin, sh - kScreenMargin - h);
  } else {
    if (align == Align::start) p.x = t.x;
    if (align == Align::end) p.x = t.x + t.w - w;
    p.x = clamp(p.x, kScreenMargin, sw - kScreenMargin - w);
  }
  // The target's centre relative to the tip, so it has to follow the clamping above.
  double ax = t.x + t.w / 2 - p.x;
  double ay = t.y + t.h / 2 - p.y;
  if (is_row(place)) {
    ax = clamp(ax, 0, w);
    ay = clamp(ay, kArrowMargin, h - kArrowMargin);
  } else {
    ax = clamp(ax, kArrowMargin, w - kArrowMargin);
    ay = clamp(ay, 0, h);
  }
  // ax and ay are the arrow's centre, while Placement holds the corner of its square.
  return {p.x, p.y, ax - kArrowSize / 2, ay - kArrowSize / 2, place};
}

}  // namespace controls::tip
