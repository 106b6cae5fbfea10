// `appui_simple_form`: the form with its five built-in row types ("input",
// "number_input", "select", "label", "slider").
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the type handle of `appui_simple_form`.
int open_simple_form(lua_State* L);

}  // namespace controls
