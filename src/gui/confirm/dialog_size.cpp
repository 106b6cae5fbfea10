#include "gui/confirm/dialog_size.hpp"

namespace gui::confirm {

namespace {
constexpr double kBoxWidth = 277;  // the box image's width the sizes are drawn for
constexpr double kButtonText = 20;
constexpr double kBodyText = 18;
constexpr double kLandscapeShare = 0.29;
constexpr double kPortraitShare = 0.67;
}  // namespace

DialogSize dialog_size(double width, double height, double scale) {
  const double share = height > width ? kPortraitShare : kLandscapeShare;
  if (!(scale > 0)) scale = 1;
  const double box = width * share / scale;
  return {share, kButtonText / kBoxWidth * box, kBodyText / kBoxWidth * box};
}

}  // namespace gui::confirm
