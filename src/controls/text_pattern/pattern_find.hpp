// The matcher the library's text filters run a checked pattern with: Lua's
// own `string.find`, from a string library opened for the library alone,
// so that no script's change of `string` (or of the loaded modules)
// reaches a filter or a search.
#pragma once

#include "lua/api.hpp"

namespace controls::text_pattern {

// Pushes the matcher, made once per state.
void push_find(lua_State* L);

}  // namespace controls::text_pattern
