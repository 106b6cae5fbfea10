// What the framework core asks of the GUI layer above it. The control tree
// fills it in, per state, when it loads; until then it is empty.
#pragma once

#include <string_view>

#include "lua/api.hpp"

namespace framework {

struct UiAccess {
  // Writes the value at `value` as the property of the control `id`
  // through the control tree's counting proxy.
  void (*set_property)(lua_State* L, std::string_view id, std::string_view property,
                       int value) = nullptr;
};

}  // namespace framework
