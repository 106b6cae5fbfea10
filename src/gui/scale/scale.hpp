// The global scale of the user interface: one factor from the screen's
// resolution against a reference resolution.
#pragma once

namespace framework::scale {

struct Reference {
  double width = 2340;
  double height = 1080;
  double match = 0.5;  // how much the height decides: 0 width only, 1 height only
};

// (w / width)^(1 - t) * (h / height)^t with t the match kept within 0 to 1,
// computed as 2 to the power of the blend of the two logarithms.
double global_scale(const Reference& reference, double width, double height);

// Whether a computed scale can be used: a size or reference of 0, or a NaN
// anywhere, gives 0, an infinity or NaN, which no screen can show.
bool usable(double scale);

}  // namespace framework::scale
