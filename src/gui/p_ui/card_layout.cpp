/*
 * Computes where the cards of a hand go, using plain numbers with no Lua state or stored data. The
 * results of rest_places are meant to be passed on to positions, which shifts them around a
 * hovered card; the two must agree on order, as entries are matched by position. Angles are in
 * degrees, and indices are 0-based except in removal_order, which takes 1-based ones.
 */
#include "gui/p_ui/card_layout.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "framework/math/degrees.hpp"

namespace framework::p_ui::cards {

CardSize card_size(double hand_height, const HandShape& shape) {
  return {hand_height * shape.card_ratio, hand_height};
}

std::vector<Place> rest_places(std::size_t count, double width, double height, const HandShape& shape) {
  std::vector<Place> places;
  if (count == 0) return places;
  places.reserve(count);
  if (count == 1) {
    places.push_back({width / 2, height / 2, 0});
    return places;
  }
  const double n = static_cast<double>(count);
  const double card_width = card_size(height, shape).width;
  if (shape.radius == 0) {
    // The row shrinks its spacing to fit: the n - 1 gaps together never exceed the width.
    const double spacing = std::min(width / (n - 1), shape.max_interval * card_width);
    for (std::size_t i = 1; i <= count; ++i) {
      const double part = static_cast<double>(i) - (n + 1) / 2;
      places.push_back({width / 2 + spacing * part, height / 2, 0});
    }
    return places;
  }
  const double r = shape.radius * width;
  double step = shape.max_interval;
  // At width 1000 and radius 2, r is 2000 and the fan may span about 29 degrees, so 5 cards get
  // about 7.2 each instead of 10. When the width reaches 2r the arcsine has no use, and the
  // maximum stays.
  if (width < 2 * r) step = std::min(2 * degrees::asin(width / (2 * r)) / (n - 1), shape.max_interval);
  for (std::size_t i = 1; i <= count; ++i) {
    const double part = static_cast<double>(i) - (n + 1) / 2;
    const double angle = step * part;
    places.push_back({width / 2 + r * degrees::sin(angle), height / 2 + r * (1 - degrees::cos(angle)), angle});
  }
  return places;
}

std::vector<Position> positions(const std::vector<Place>& rest, std::optional<std::size_t> hovered,
                                double card_width, double squeeze, double hover_up) {
  std::vector<Position> out;
  out.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (!hovered || *hovered >= rest.size()) {
      out.push_back({rest[i].x, rest[i].y});
    } else if (i == *hovered) {
      out.push_back({rest[i].x, -hover_up});
    } else {
      const double distance = static_cast<double>(i) - static_cast<double>(*hovered);
      // The signed distance pushes cards outwards on both sides, less with each place: 70, then
      // 35, for squeeze 0.5 and width 140.
      out.push_back({rest[i].x + squeeze / distance * card_width, rest[i].y});
    }
  }
  return out;
}

Step animate(double value, double target, double speed) {
  const double next = value + (target - value) * speed;
  if (std::abs(target - next) <= 0.1) return {target, true};
  return {next, false};
}

Removal removal_order(const std::vector<std::int64_t>& given, std::int64_t count) {
  Removal removal;
  for (const std::int64_t index : given) {
    if (index < 1 || index > count) {
      removal.out_of_range.push_back(index);
    } else {
      removal.indices.push_back(index);
    }
  }
  // std::unique drops only adjacent duplicates, so sorting must come first.
  std::sort(removal.indices.begin(), removal.indices.end(), std::greater<>());
  removal.indices.erase(std::unique(removal.indices.begin(), removal.indices.end()), removal.indices.end());
  return removal;
}

}  // namespace framework::p_ui::cards
