/*
 * measure works out from the current layout what a scroll position amounts to, scroll_to passes
 * that on to the script, and follow feeds scroll_to with the position the script wrote. No
 * position is kept here between calls.
 */
#include "host/headless/scroll_rects.hpp"

#include <algorithm>

namespace host {

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A view of 100 over content of 400 shows 0.25; the check also avoids dividing by zero.
double visible(double view, double content) { return content > 0 ? view / content : 1; }

}  // namespace

std::optional<ScrollRects::Report> ScrollRects::measure(std::string_view id, double normal_x,
                                                        double normal_y) {
  const auto* node = controls_.find(id);
  if (!node || node->type != "scroll_rect") return std::nullopt;
  const auto view = controls_.rect(id);
  if (!view) return std::nullopt;
  // The box around the children as laid out.
  bool any = false;
  double left = 0, top = 0, right = 0, bottom = 0;
  for (const auto& child : node->children) {
    const auto box = controls_.rect(child);
    if (!box) continue;
    // The first laid-out child sets the box outright, as starting from the zeros would stretch it
    // to the origin. Children spanning 50 to 150 and 200 to 260 give a width of 210.
    left = any ? std::min(left, box->x) : box->x;
    top = any ? std::min(top, box->y) : box->y;
    right = any ? std::max(right, box->x + box->width) : box->x + box->width;
    bottom = any ? std::max(bottom, box->y + box->height) : box->y + box->height;
    any = true;
  }
  const double width = right - left;
  const double height = bottom - top;
  Report report;
  report.normal_x = clamp01(normal_x);
  report.normal_y = clamp01(normal_y);
  report.show_x = visible(view->width, width);
  report.show_y = visible(view->height, height);
  // Content 400 wide in a view of 100 can move by 300, so normal_x 0.5 gives 150; content that
  // fits stays at 0.
  report.x = std::max(0.0, width - view->width) * report.normal_x;
  report.y = std::max(0.0, height - view->height) * report.normal_y;
  return report;
}

std::optional<ScrollRects::Report> ScrollRects::scroll_to(std::string_view id, double normal_x,
                                                          double normal_y) {
  auto report = measure(id, normal_x, normal_y);
  if (!report) return report;
  // The caller gets the report even when the control did not register the callback.
  if (controls_.reports(id, "on_scroll_rect_changed")) {
    state_.callback("ui_events", "on_scroll_rect_changed", id, report->x, report->y, report->normal_x,
                    report->normal_y, report->show_x, report->show_y);
  }
  return report;
}

std::optional<ScrollRects::Report> ScrollRects::follow(std::string_view id) {
  const ControlValue* written = controls_.property(id, "sr_normalized_position");
  const auto* position = written ? std::get_if<std::shared_ptr<ControlTable>>(written) : nullptr;
  // Checked before the two entries are read: the property may be absent, no table, or too short.
  if (position == nullptr || !*position || (*position)->list.size() < 2) return std::nullopt;
  const auto x = number_of(&(*position)->list[0]);
  const auto y = number_of(&(*position)->list[1]);
  if (!x || !y) return std::nullopt;
  return scroll_to(id, *x, *y);
}

}  // namespace host
