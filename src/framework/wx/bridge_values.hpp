// What the page and mini-game bridges share: values cross as JSON arrays
// written and read by the framework's codec (framework/json), and requests
// wait under their numbers until answered.
#pragma once


#include "lua/api.hpp"

namespace framework {

// Pops the `count` values on top and pushes the JSON text of their list.
void push_json_array(lua_State* L, int count);

// Pushes the elements of the list at `index` in order, positions 1 to its
// highest whole key (holes stay absent); returns how many.
int push_elements(lua_State* L, int index);

// Pushes what the pending request `number` of the table at `index` kept
// and leaves it pending; returns false, pushing nothing, when the number
// is not pending. For requests that may be answered more than once.
bool push_pending(lua_State* L, int index, lua_Integer number);

// As push_pending, and takes the request out of the table: it settles once
// (a later answer finds it answered already).
bool take_pending(lua_State* L, int index, lua_Integer number);

}  // namespace framework
