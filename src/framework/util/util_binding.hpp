#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/util": `split`, `filter`, `map`, `walk`
// and `path_last_part`.
int open_util(lua_State* L);
// Sets `split` of `base`: (text, separator characters written as the
// inside of a pattern class) -> the non-empty runs without them.
void set_base_split(lua_State* L);
}  // namespace framework
