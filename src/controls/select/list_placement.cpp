#include "controls/select/list_placement.hpp"

namespace controls::select {

Spot place_list(const Box& target, double root_w, double root_h, double wanted, std::optional<double> own_w) {
  const double m = kScreenMargin;
  const double below = target.y + target.h;
  Spot spot;
  if (below + wanted <= root_h - m) {
    spot = {target.x, below, wanted};
  } else if (target.y - wanted >= m) {
    spot = {target.x, target.y - wanted, wanted};
  } else if (root_h - below >= target.y - 10) {
    spot = {target.x, below, root_h - below - m};
  } else {
    spot = {target.x, m, target.y - m};
  }
  if (own_w) {
    if (spot.x < m) {
      spot.x = m;
    } else if (spot.x + *own_w > root_w - m) {
      spot.x = root_w - m - *own_w;
    }
  }
  return spot;
}

Spot place_sub_list(const Box& parent, double root_w, double root_h, double wanted, double row,
                    double row_h) {
  const double m = kScreenMargin;
  Spot spot;
  spot.height = wanted;
  const double level = parent.y + (row - 1) * row_h;
  spot.top = level + wanted <= root_h - m ? level : parent.y + row * row_h - wanted;
  if (parent.x < m) {
    spot.x = m;
  } else if (parent.x + 2 * parent.w <= root_w - m) {
    spot.x = parent.x + parent.w;
  } else {
    spot.x = parent.x - parent.w;
  }
  return spot;
}

}  // namespace controls::select
