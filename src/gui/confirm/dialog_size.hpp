// The confirm dialog's size rule: the box's share of the screen's width and
// its text sizes, from the resolution and the global scale.
#pragma once

namespace gui::confirm {

struct DialogSize {
  double share;   // the box's width share of the screen
  double button;  // the button texts' font size
  double body;    // the title's and the body's font size
};

DialogSize dialog_size(double width, double height, double scale);

}  // namespace gui::confirm
