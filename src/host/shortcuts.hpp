// The host's shortcut service (game states): named shortcuts that the host
// binds to keys and reports to the state when pressed, unless locked.
#pragma once

#include <string_view>

namespace host {

class Shortcuts {
 public:
  virtual ~Shortcuts() = default;
  // Registers the name; no key is given, the service binds it.
  virtual void add(std::string_view name) = 0;
  virtual bool has(std::string_view name) const = 0;
  virtual void remove(std::string_view name) = 0;
  // Whether the shortcut is pressed; with `repeatable` a held shortcut
  // answers true at every query, without it only at the first after the
  // press.
  virtual bool pressed(std::string_view name, bool repeatable) = 0;
  virtual void lock(std::string_view name) = 0;
  virtual void unlock(std::string_view name) = 0;
  virtual void lock_all() = 0;
  virtual void unlock_all() = 0;
  // Loads the host's shortcut configurations (its key bindings); a host
  // without any does nothing.
  virtual void load_configurations() {}
};

}  // namespace host
