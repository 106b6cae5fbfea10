// Module "base.array" (also "Res/script/common/base/array"): `array` of
// `base`, a list counted from 1 with an explicit length `_len` and a
// default `_default` for missing elements.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_array(lua_State* L);

// Pushes a new empty array whose default is the value at `default_value`.
void push_new_array(lua_State* L, int default_value);

}  // namespace game
