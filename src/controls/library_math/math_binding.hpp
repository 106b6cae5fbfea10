// The library's math table: lerp, clamp and merge_color, every other name
// reaching the standard math library.
#pragma once

#include "lua/api.hpp"

namespace controls::library_math {

int open_math(lua_State* L);

// merge_color(dst, src) -> a colour text, or whichever argument stands.
int merge_color(lua_State* L);

}  // namespace controls::library_math
