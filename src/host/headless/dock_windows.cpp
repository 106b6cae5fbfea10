/*
 * Checks a window's type and properties in the control tree, updates its own record of docks and
 * foreground, then reports to the scripts. The record changes before each report, so a callback
 * that asks sees the new state.
 */
#include "host/headless/dock_windows.hpp"

namespace host {

bool DockWindows::is_window(std::string_view id) const {
  const auto* node = controls_.find(id);
  return node && node->type == "window";
}

bool DockWindows::fixed(std::string_view id) const {
  const auto* value = controls_.property(id, "fixed");
  // A missing value, or one that isn't a bool, counts as not fixed.
  const auto* on = value ? std::get_if<bool>(value) : nullptr;
  return on && *on;
}

std::string DockWindows::text(std::string_view id, const char* property) const {
  const auto* value = controls_.property(id, property);
  if (!value) return {};
  if (const auto* s = std::get_if<std::string>(value)) return *s;
  return {};
}

bool DockWindows::dock(std::string_view id) {
  if (!is_window(id) || fixed(id)) return false;
  Dock dock{text(id, "dock_target"), text(id, "dock_type")};
  if (dock.target.empty() || !is_window(dock.target)) return false;
  // Docking again replaces the earlier dock. The map gets a copy, so the report's texts stay valid
  // if a callback releases the window.
  docked_.insert_or_assign(std::string(id), dock);
  report("on_virtual_window_dock", id, std::string_view(dock.target), std::string_view(dock.side));
  return true;
}

bool DockWindows::release(std::string_view id) {
  if (!is_window(id) || fixed(id)) return false;
  auto it = docked_.find(id);
  if (it == docked_.end()) return false;
  docked_.erase(it);
  report("on_virtual_window_release", id);
  return true;
}

bool DockWindows::bring_to_front(std::string_view id) {
  if (!is_window(id) || foreground_ == id) return false;
  const std::string before = foreground_;
  foreground_ = std::string(id);
  // The earlier window may have left the tree since, and then gets no report.
  if (!before.empty() && is_window(before)) report("on_virtual_window_enter_background", before);
  report("on_virtual_window_enter_foreground", id);
  return true;
}

std::optional<DockWindows::Dock> DockWindows::dock_of(std::string_view id) const {
  auto it = docked_.find(id);
  if (it == docked_.end()) return std::nullopt;
  return it->second;
}

}  // namespace host
