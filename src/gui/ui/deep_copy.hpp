// Deep copies of template records.
#pragma once

#include "lua/api.hpp"

namespace framework::ui {

// Pushes a deep copy of the value at `index`.
void deep_copy(lua_State* L, int index);

}  // namespace framework::ui

namespace framework::ui {

// Whether two values are equal, records entry by entry in both directions.
bool deep_equal(lua_State* L, int a, int b);

}  // namespace framework::ui
