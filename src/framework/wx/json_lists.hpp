// The bridges' JSON: values cross to the page and the mini-game host as
// JSON arrays written and read by the framework's codec (`base.json`).
#pragma once

#include <string_view>

#include "lua/api.hpp"

namespace framework {

// Pushes the decoded value of a JSON text; raises the codec's error.
void json_decode(lua_State* L, std::string_view text);

// Pops the `count` values on top and pushes the JSON text of their list.
void push_json_array(lua_State* L, int count);

// Pushes the elements of the list at `index` in order, positions 1 to its
// highest whole key (holes stay absent); returns how many.
int push_elements(lua_State* L, int index);

}  // namespace framework
