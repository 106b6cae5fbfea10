// The rectangle of a control by its name: the `name` its template gave it,
// in the asking state's control tree. The host reports none for a name it
// does not know and for a control it has not laid out yet.
#pragma once

#include <optional>
#include <string_view>

#include "host/controls.hpp"

namespace host {

class ScriptState;

class NamedRects {
 public:
  virtual ~NamedRects() = default;
  virtual std::optional<Rect> rect_by_name(ScriptState& from, std::string_view name) = 0;
};

}  // namespace host
