#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.algorithm": adds `unique` and `merge` to the standard table
// facility, `min_max` and `max_min` to the standard math facility, and
// sets `split` of `base`, which every kind of state needs.
int open_algorithm(lua_State* L);
}  // namespace framework
