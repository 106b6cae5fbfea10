/*
 * Works out scroll positions for the tree from a pixel height and a count of visible nodes: the
 * capacity found first feeds the knob's size, the last first row and the row a moved knob points
 * at.
 */
#include "controls/new_tree/view_math.hpp"

#include <algorithm>
#include <cmath>

namespace controls::new_tree {

std::optional<std::int64_t> capacity_for(double height) {
  if (!std::isfinite(height) || height < 0 || height > kTallest) return std::nullopt;
  return static_cast<std::int64_t>(std::ceil(height / kRowHeight));
}

// With 10 nodes and room for 4 this gives 7: nodes 8 to 10, then one empty row.
std::int64_t last_top(std::int64_t total, std::int64_t capacity) { return std::max<std::int64_t>(0, total + 1 - capacity); }

Knob knob_for(std::int64_t capacity, std::int64_t total, double ui_height) {
  if (total <= 0) return {ui_height, false};
  const double height = std::max(kSmallestKnob, static_cast<double>(capacity) / static_cast<double>(total) * ui_height);
  return {height, height < ui_height};
}

KnobMove move_knob(double offset, double by, double knob_height, double ui_height, std::int64_t total,
                   std::int64_t capacity) {
  const double travel = ui_height - knob_height;
  // Written negated so that NaN also ends here; the division below needs a positive travel.
  if (!(travel > 0)) return {0, 0};
  double next = offset + (std::isfinite(by) ? by : 0);
  next = std::clamp(std::isfinite(next) ? next : 0, 0.0, travel);
  const double rows = static_cast<double>(std::max<std::int64_t>(0, total + 1 - capacity));
  // At most `rows`: the floor of a share of it.
  const auto first = static_cast<std::int64_t>(std::floor(next * rows / travel));
  return {next, std::min<std::int64_t>(first, static_cast<std::int64_t>(rows))};
}

}  // namespace controls::new_tree
