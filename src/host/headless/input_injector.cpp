/*
 * Plays pointer moves, button presses and typed text into a control tree and its script state.
 * Each pointer action first moves the pointer, which updates the hovered control and carries any
 * drag along. Where an event goes both ways, the tree's observer is told before the control's own
 * report is made. The hovered, pressed and focused controls are kept between calls, so a press has
 * to come before its release and a focusing press before typing.
 */
#include "host/headless/input_injector.hpp"

#include <algorithm>

namespace host {

namespace {

// A missing property or one that is not a bool counts as off.
bool flag(const HeadlessControls& controls, std::string_view id, const char* name) {
  const auto* value = controls.property(id, name);
  const auto* on = value ? std::get_if<bool>(value) : nullptr;
  return on && *on;
}

// Tells the tree's input observer of a report.
void tell(HeadlessControls& controls, std::string_view event, std::string_view id = {}, int button = 0,
          std::string_view text = {}, std::string_view target = {}) {
  HeadlessControls::InputReport report;
  report.event = event;
  report.id = id;
  report.button = button;
  report.text = text;
  report.target = target;
  controls.notify_input(report);
}

}  // namespace

// Lists the control and its ancestors from the inside out, at most `kDeepest` of them.
std::vector<std::string> InputInjector::chain(const std::string& id) const {
  std::vector<std::string> ids;
  for (std::string at = id; !at.empty() && ids.size() < kDeepest;) {
    const HeadlessControls::Node* node = controls_.find(at);
    if (node == nullptr) break;
    ids.push_back(at);
    at = node->parent;
  }
  return ids;
}

void InputInjector::hover(int x, int y) {
  screen_.mouse_at = {x, y};
  HeadlessControls::InputReport pointer;
  pointer.event = "pointer";
  pointer.x = x;
  pointer.y = y;
  controls_.notify_input(pointer);
  const std::string now = controls_.control_at(x, y);
  if (now == hovered_) return;
  const std::vector<std::string> before = chain(hovered_);
  // Set before the reports go out, so a callback that asks already finds the new control.
  hovered_ = now;
  const std::vector<std::string> after = chain(now);
  const auto in = [](const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  // Leaves go from the inside out and enters from the outside in. Moving from child b to child c
  // of the same panel reports a leave for b and an enter for c, and nothing for the panel they
  // share.
  for (const auto& id : before) {
    if (!in(after, id)) report("on_mouse_leave", id);
  }
  for (auto it = after.rbegin(); it != after.rend(); ++it) {
    if (!in(before, *it)) report("on_mouse_enter", *it);
  }
}

void InputInjector::move(int x, int y) {
  // Must be read before `hover`, which overwrites `mouse_at`; the drag distance is measured from
  // here.
  const Pointer from = screen_.mouse_at;
  if (!pressed_.empty() && flag(controls_, pressed_, "enable_drag") && (x != from.x || y != from.y)) {
    // A drag begins with the first real movement, not with the press, so a press and release on
    // one spot never starts one.
    if (!dragging_) {
      dragging_ = true;
      tell(controls_, "on_drag", pressed_, pressed_button_);
      report("on_drag", pressed_);
    }
    controls_.drag_by(pressed_, x - from.x, y - from.y);
  }
  hover(x, y);
  if (x != from.x || y != from.y) state_.callback("game_events", "on_mouse_move");
}

void InputInjector::press(int x, int y, int button) {
  // Brings `hovered_` up to date for the point pressed, which the next line relies on.
  move(x, y);
  pressed_ = hovered_;
  pressed_button_ = button;
  dragging_ = false;
  const bool input = !pressed_.empty() && controls_.find(pressed_)->type == "input";
  const std::string focus = input ? pressed_ : std::string();
  // A press anywhere but on an input gives an empty `focus` and so takes the focus away. The old
  // input hears of its loss before the new one hears of its gain.
  if (focus != focused_) {
    const std::string before = focused_;
    focused_ = focus;
    if (!before.empty()) {
      tell(controls_, "on_focus_lose", before);
      report("on_focus_lose", before);
    }
    if (!focus.empty()) {
      tell(controls_, "on_focus", focus);
      report("on_focus", focus);
    }
  }
  if (!pressed_.empty()) {
    tell(controls_, "on_mouse_down", pressed_, button);
    bubble("on_mouse_down", pressed_, x, y, button);
  }
  state_.callback("game_events", "on_mouse_down", button);
}

void InputInjector::release(int x, int y, int button) {
  // Runs while `pressed_` is still set, so the last stretch to the release point still counts as
  // part of the drag.
  move(x, y);
  const std::string source = pressed_;
  pressed_.clear();
  // The control may have been removed since the press, for instance by a callback; then neither a
  // drop nor a click follows.
  if (!source.empty() && controls_.find(source)) {
    if (dragging_) {
      // The topmost control under the pointer that takes drops, the
      // dragged one aside.
      std::string target;
      const std::string under = controls_.control_at(x, y, source);
      if (!under.empty() && flag(controls_, under, "enable_drop")) target = under;
      tell(controls_, "on_drop", source, pressed_button_, {}, target);
      if (target.empty()) {
        report("on_drop", source);
      } else {
        report("on_drop", source, std::string_view(target));
      }
    }
    // The dragged control follows the pointer, so a drag ends over it.
    const auto rect = controls_.rect(source);
    // The right and bottom edges are outside: with x 10 and width 20, a release at 29 clicks and
    // one at 30 does not.
    if (rect && x >= rect->x && x < rect->x + rect->width && y >= rect->y && y < rect->y + rect->height) {
      tell(controls_, "on_click", source, button);
      bubble("on_click", source, x, y, button);
      report("on_real_click", source, button);  // to the control itself only
    }
  }
  dragging_ = false;
  // Told after any drop and click, and also when no control was pressed.
  tell(controls_, "release", {}, button);
  state_.callback("game_events", "on_mouse_up", button);
}

// Text typed while no input has the focus is dropped.
void InputInjector::type(std::string_view text, bool by_enter) {
  if (focused_.empty()) return;
  tell(controls_, "on_input", focused_, 0, text);
  report("on_input", focused_, text, by_enter);
}

void InputInjector::double_click(int x, int y, int button) {
  click(x, y, button);
  click(x, y, button);
  // Looked up again because the callbacks of the two clicks may have changed the tree.
  const std::string at = controls_.control_at(x, y);
  if (at.empty()) return;
  tell(controls_, "on_double_click", at, button);
  report("on_double_click", at, x, y, button);
}

}  // namespace host
