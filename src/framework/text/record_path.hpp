// The records a writer is inside, outermost first: it tells a record that
// contains itself (directly or deeper) and bounds the nesting, so that a
// writer stops with an error instead of recursing without end.
#pragma once

#include <algorithm>
#include <vector>

#include "framework/text/text_forms.hpp"

namespace framework::text {

class RecordPath {
 public:
  enum class Entry { entered, contains_itself, too_deep };

  // `record` is the identity of a table (lua_topointer).
  Entry enter(const void* record) {
    if (std::find(records_.begin(), records_.end(), record) != records_.end()) {
      return Entry::contains_itself;
    }
    if (records_.size() >= static_cast<std::size_t>(kMaxNesting)) return Entry::too_deep;
    records_.push_back(record);
    return Entry::entered;
  }

  void leave() { records_.pop_back(); }

  // Forgets every record, as after a writer stopped inside some.
  void clear() { records_.clear(); }

 private:
  std::vector<const void*> records_;
};

}  // namespace framework::text
