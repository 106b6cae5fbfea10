/*
 * Keeps per-name lists of handler keys that only grow, so a 1-based slot number maps to index slot
 * - 1 for good. `remove` and `passed` blank a slot and hand its key back, and the caller then has
 * to release whatever the key stands for.
 */
#include "lobby/lobby/event_registry.hpp"

namespace lobby {

std::vector<EventRegistry::Slot>* EventRegistry::find(std::string_view name) {
  const auto it = lists_.find(name);
  return it == lists_.end() ? nullptr : &it->second;
}

const std::vector<EventRegistry::Slot>* EventRegistry::find(std::string_view name) const {
  const auto it = lists_.find(name);
  return it == lists_.end() ? nullptr : &it->second;
}

std::size_t EventRegistry::add(std::string_view name, int handler, bool once) {
  auto it = lists_.find(name);
  // The lookup comes first so that a string key is built only for a new name.
  if (it == lists_.end()) it = lists_.emplace(std::string(name), std::vector<Slot>{}).first;
  it->second.push_back({handler, once});
  return it->second.size();
}

std::optional<int> EventRegistry::remove(std::string_view name, std::size_t slot) {
  auto* list = find(name);
  if (!list || slot < 1 || slot > list->size()) return std::nullopt;
  Slot& s = (*list)[slot - 1];
  const int handler = s.handler;
  // Clearing the once-mark too makes a later `passed` give 0, so no key is handed back twice.
  s = {};
  return handler;
}

std::size_t EventRegistry::size(std::string_view name) const {
  const auto* list = find(name);
  return list ? list->size() : 0;
}

int EventRegistry::handler(std::string_view name, std::size_t slot) const {
  return (*find(name))[slot - 1].handler;
}

int EventRegistry::passed(std::string_view name, std::size_t slot) {
  Slot& s = (*find(name))[slot - 1];
  if (!s.once) return 0;
  const int handler = s.handler;
  s = {};
  return handler;
}

}  // namespace lobby
