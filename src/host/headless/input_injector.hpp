// Pointer and keyboard input for a state's headless control tree, reported
// the way the host's input reports it:
// - the screen's mouse follows the pointer, and each move that changes its
//   position reports the global mouse move;
// - the topmost control under the pointer (control_at) is the one pressed;
//   it and its enclosing controls are hovered, each hearing
//   "on_mouse_enter" / "on_mouse_leave" as the pointer comes over it or
//   its children and goes (leaves first, then enters from the outside in);
// - "on_mouse_down" and "on_click" go to their control, then up its
//   enclosing controls to the first that swallows them (HeadlessControls::
//   swallows);
// - a press reports "on_mouse_down" (id, x, y, button) to the control, then
//   the global mouse-down; pressing an input control gives it the focus
//   ("on_focus", and "on_focus_lose" to the one that had it), pressing
//   elsewhere takes the focus away;
// - moving while a control with `enable_drag` is pressed drags it: the
//   first move reports "on_drag" and the control follows the pointer;
// - a release goes to the control where the press began: after a drag,
//   "on_drop" (source id, and the id of the topmost other control under
//   the pointer with `enable_drop`, or nothing); then, when the pointer is
//   within that control (a dragged one always is), "on_click" (id, x, y,
//   button), and "on_real_click" (id, button) to that control alone; the global
//   mouse-up comes after, so a click reaches the scripts first;
// - typing reports "on_input" (id, text, by_enter) to the focused control;
// - the wheel and the keys (by the host's key names) go to `game_events`
//   as "on_wheel_move" (delta), "on_key_down" and "on_key_up" (key).
// Each report reaches the state (`ui_events`) only when the control has
// registered that event; the global ones go to `game_events`. The tree's
// input observer hears every report (HeadlessControls::notify_input).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/headless/control_tree.hpp"
#include "host/headless/memory_screen.hpp"
#include "host/script_state.hpp"

namespace host {

class InputInjector {
 public:
  InputInjector(ScriptState& state, HeadlessControls& controls, MemoryScreen& screen)
      : state_(state), controls_(controls), screen_(screen) {}

  void move(int x, int y);
  void press(int x, int y, int button = 0);
  void release(int x, int y, int button = 0);
  void click(int x, int y, int button = 0) {
    press(x, y, button);
    release(x, y, button);
  }
  void type(std::string_view text, bool by_enter = false);
  // Two clicks, then "on_double_click" (id, x, y, button) to the control
  // under the pointer.
  void double_click(int x, int y, int button = 0);
  void wheel(double delta) { state_.callback("game_events", "on_wheel_move", delta); }
  void key_down(std::string_view host_key) { state_.callback("game_events", "on_key_down", host_key); }
  void key_up(std::string_view host_key) { state_.callback("game_events", "on_key_up", host_key); }
  // The control a press at (x, y) would reach; empty for none.
  std::string target_at(int x, int y) { return controls_.control_at(x, y); }

  // Any other report for a control, when it registered the event.
  template <class... Args>
  void report(std::string_view event, std::string_view id, const Args&... args) {
    if (!controls_.reports(id, event)) return;
    const std::string name(event);
    state_.callback("ui_events", name.c_str(), id, args...);
  }

  // A pointer report for a control, then for its enclosing controls up to
  // the first that swallows it.
  template <class... Args>
  void bubble(std::string_view event, const std::string& id, const Args&... args) {
    std::string at = id;
    for (size_t depth = 0; !at.empty() && depth < kDeepest; ++depth) {
      const HeadlessControls::Node* node = controls_.find(at);
      if (node == nullptr) return;
      std::string parent = node->parent;  // read first: the report may remove it
      const bool stop = controls_.swallows(at, event);
      report(event, at, args...);
      if (stop) return;
      at = std::move(parent);
    }
  }

  const std::string& focused() const { return focused_; }

 private:
  static constexpr size_t kDeepest = 100000;  // bounds the walks up the parents
  void hover(int x, int y);
  // The control `id` and its enclosing controls, innermost first.
  std::vector<std::string> chain(const std::string& id) const;

  ScriptState& state_;
  HeadlessControls& controls_;
  MemoryScreen& screen_;
  std::string hovered_;
  std::string pressed_;
  std::string focused_;
  bool dragging_ = false;
  int pressed_button_ = 0;
};

}  // namespace host
