// The handler lists of named events: per name, slots numbered from 1 in
// registration order, each holding a handler or the removed mark. Slots are
// never deleted or reused, so a slot number stays valid for the life of the
// registry; a slot may carry a once-mark, cleared (and the slot marked
// removed) once a dispatch has passed it. Handlers are kept elsewhere; a
// slot holds the handler's key there (never 0).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lobby {

class EventRegistry {
 public:
  // Appends a slot holding `handler`; returns its number.
  std::size_t add(std::string_view name, int handler, bool once = false);

  // Marks the slot removed; gives the handler it held (0 when it was
  // removed already), or nothing when there is no such slot.
  std::optional<int> remove(std::string_view name, std::size_t slot);

  // The number of slots of `name` (0 for a name never registered).
  std::size_t size(std::string_view name) const;

  // The handler of a slot, 0 when removed (the slot must exist).
  int handler(std::string_view name, std::size_t slot) const;

  // After a dispatch passed the slot: a once-mark is cleared and the slot
  // marked removed, giving the handler it held; otherwise gives 0.
  int passed(std::string_view name, std::size_t slot);

 private:
  struct Slot {
    int handler = 0;
    bool once = false;
  };
  std::vector<Slot>* find(std::string_view name);
  const std::vector<Slot>* find(std::string_view name) const;

  std::map<std::string, std::vector<Slot>, std::less<>> lists_;
};

}  // namespace lobby
