// The host's dockable windows in a headless control tree: a "window"
// control docks against the window its `dock_target` names, on the side
// its `dock_type` names, is released from its dock, and comes to the
// foreground (the one there before goes to the background). Each change is
// reported the way the host reports it, to a window that registered the
// event:
// - "on_virtual_window_dock" (id, dock target, side);
// - "on_virtual_window_release" (id);
// - "on_virtual_window_enter_foreground" (id) and
//   "on_virtual_window_enter_background" (id).
// A `fixed` window is not moved: it is neither docked nor released by a
// drag (dock and release here stand for the user's drags).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/headless/control_tree.hpp"
#include "host/script_state.hpp"

namespace host {

class DockWindows {
 public:
  DockWindows(ScriptState& state, HeadlessControls& controls) : state_(state), controls_(controls) {}

  struct Dock {
    std::string target;
    std::string side;
  };

  // Each answers whether the window changed; nothing changes for a control
  // that is no window.
  bool dock(std::string_view id);
  bool release(std::string_view id);
  bool bring_to_front(std::string_view id);

  std::optional<Dock> dock_of(std::string_view id) const;
  const std::string& foreground() const { return foreground_; }

 private:
  bool is_window(std::string_view id) const;
  bool fixed(std::string_view id) const;
  std::string text(std::string_view id, const char* property) const;
  template <class... Args>
  void report(const char* event, std::string_view id, const Args&... args) {
    if (!controls_.reports(id, event)) return;
    state_.callback("ui_events", event, id, args...);
  }

  ScriptState& state_;
  HeadlessControls& controls_;
  std::map<std::string, Dock, std::less<>> docked_;
  std::string foreground_;
};

}  // namespace host
