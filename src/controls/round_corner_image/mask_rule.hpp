// The mask images of rounded corners: one image for each of the radii 1,
// 2, 4, 8 and 16.
#pragma once

#include <optional>
#include <string>

namespace controls::masks {

// The radius whose image serves `radius` (none counts as 0): the first of
// 1, 2, 4, 8, 16 not below it, 16 above that.
int mask_radius(std::optional<double> radius);
// "image/basic/radius_%d.png" for a radius of the five.
const std::string& mask_image(int mask_radius);

}  // namespace controls::masks
