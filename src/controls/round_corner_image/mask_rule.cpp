/*
 * Rounds a corner radius up to one of five fixed sizes and names the image for it, both from the
 * same table.
 */
#include "controls/round_corner_image/mask_rule.hpp"

#include <array>

namespace controls::masks {

namespace {

constexpr std::array<int, 5> kRadii = {1, 2, 4, 8, 16};

const std::array<std::string, 5>& images() {
  // Built once on first use, so the returned references stay valid.
  static const std::array<std::string, 5> paths = [] {
    std::array<std::string, 5> made;
    for (size_t i = 0; i < kRadii.size(); ++i) {
      made[i] = "image/basic/radius_" + std::to_string(kRadii[i]) + ".png";
    }
    return made;
  }();
  return paths;
}

}  // namespace

int mask_radius(std::optional<double> radius) {
  const double r = radius.value_or(0);
  for (int candidate : kRadii) {
    // Zero and negative radii give 1; NaN fails every comparison and gives 16.
    if (candidate >= r) return candidate;
  }
  return kRadii.back();
}

const std::string& mask_image(int radius) {
  for (size_t i = 0; i < kRadii.size(); ++i) {
    if (kRadii[i] == radius) return images()[i];
  }
  return images().back();
}

}  // namespace controls::masks
