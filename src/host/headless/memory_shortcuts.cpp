/*
 * Keeps two marks for a press, held and unread, and lets `pressed` read one or the other. Locks
 * hide the marks without clearing them, so a press made under a lock can still be read once it is
 * lifted.
 */
#include "host/headless/memory_shortcuts.hpp"

#include "host/script_state.hpp"

namespace host {

namespace {

void erase(std::set<std::string, std::less<>>& names, std::string_view name) {
  if (const auto found = names.find(name); found != names.end()) names.erase(found);
}

}  // namespace

// A lock on the name stays, so adding the name again gives a locked shortcut.
void MemoryShortcuts::remove(std::string_view name) {
  erase(registered_, name);
  erase(held_, name);
  erase(unread_, name);
}

void MemoryShortcuts::unlock(std::string_view name) { erase(locked_, name); }

void MemoryShortcuts::unlock_all() {
  all_locked_ = false;
  locked_.clear();
}

bool MemoryShortcuts::is_locked(std::string_view name) const {
  return all_locked_ || locked_.contains(name);
}

bool MemoryShortcuts::pressed(std::string_view name, bool repeatable) {
  if (!has(name) || is_locked(name)) return false;
  if (repeatable) return held_.contains(name);
  if (!unread_.contains(name)) return false;
  // Reading uses the press up: a second call without repeat gives false even while the shortcut is
  // held.
  erase(unread_, name);
  return true;
}

bool MemoryShortcuts::press(std::string_view name) {
  if (!has(name)) return false;
  held_.emplace(name);
  unread_.emplace(name);
  return !is_locked(name);
}

// The unread mark stays, so a press released before anyone asked is still seen once.
void MemoryShortcuts::release(std::string_view name) { erase(held_, name); }

bool press(ScriptState& state, MemoryShortcuts& shortcuts, std::string_view name) {
  if (!shortcuts.press(name)) return false;
  state.callback("shortcut_events", "on_shortcut_pressed", name);
  return true;
}

}  // namespace host
