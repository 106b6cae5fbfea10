// The host's scroll rects in a headless control tree: scrolling one to a
// normalized position reports "on_scroll_rect_changed" (id, x, y,
// normal_x, normal_y, show_percent_x, show_percent_y) the way the host
// does, to a scroll rect that registered it. The content is the box around
// its children as laid out; the visible fraction along an axis is the scroll
// rect's size over the content's, and content with no extent (no items)
// counts as fitting (1). x and y are the content's offset in pixels. A
// position the scripts write (`sr_normalized_position` {x, y}) moves the
// content there; `follow` reports it as the host does after such a move.
#pragma once

#include <optional>
#include <string_view>

#include "host/headless/control_tree.hpp"
#include "host/script_state.hpp"

namespace host {

class ScrollRects {
 public:
  ScrollRects(ScriptState& state, HeadlessControls& controls) : state_(state), controls_(controls) {}

  struct Report {
    double x = 0, y = 0;
    double normal_x = 0, normal_y = 0;
    double show_x = 1, show_y = 1;
  };

  // What scrolling `id` to the position would report; nothing for a
  // control that is no scroll rect or has no rectangle yet.
  std::optional<Report> measure(std::string_view id, double normal_x, double normal_y);
  // Scrolls and reports; answers what was reported.
  std::optional<Report> scroll_to(std::string_view id, double normal_x, double normal_y);
  // Scrolls to the position last written to the scroll rect and reports;
  // nothing while none was written.
  std::optional<Report> follow(std::string_view id);

 private:
  ScriptState& state_;
  HeadlessControls& controls_;
};

}  // namespace host
