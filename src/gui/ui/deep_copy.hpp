// Deep copies of template records.
#pragma once

#include "lua/api.hpp"

namespace framework::ui {

// Pushes a deep copy of the value at `index`.
void deep_copy(lua_State* L, int index);

}  // namespace framework::ui
