// A shortcut service held in memory. Tests press and release shortcuts;
// a press reaches the state only for a registered, unlocked name.
// `lock_all` locks every name, later ones too, until `unlock_all`; a name
// unlocked alone stays locked while everything is.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "host/shortcuts.hpp"

namespace host {

class ScriptState;

class MemoryShortcuts final : public Shortcuts {
 public:
  void add(std::string_view name) override { registered_.emplace(name); }
  bool has(std::string_view name) const override { return registered_.contains(name); }
  void remove(std::string_view name) override;
  bool pressed(std::string_view name, bool repeatable) override;
  void lock(std::string_view name) override { locked_.emplace(name); }
  void unlock(std::string_view name) override;
  void lock_all() override { all_locked_ = true; }
  void unlock_all() override;
  void load_configurations() override { ++configuration_loads_; }
  int configuration_loads() const { return configuration_loads_; }

  bool is_locked(std::string_view name) const;
  // Holds the shortcut down; true when the press is reported to the state.
  bool press(std::string_view name);
  void release(std::string_view name);

 private:
  std::set<std::string, std::less<>> registered_;
  std::set<std::string, std::less<>> locked_;
  std::set<std::string, std::less<>> held_;
  std::set<std::string, std::less<>> unread_;  // pressed, not yet asked without repeat
  bool all_locked_ = false;
  int configuration_loads_ = 0;
};

// Presses the shortcut and, when the press is reported, calls
// "on_shortcut_pressed" (name) in `shortcut_events`. True when reported.
bool press(ScriptState& state, MemoryShortcuts& shortcuts, std::string_view name);

}  // namespace host
