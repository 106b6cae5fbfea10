// One handler per name, for facades whose host callbacks report a name
// (option changes, shortcut presses). The handlers live in a table that the
// facade's functions share as upvalue 1.
#pragma once

#include <string_view>

#include "lua/api.hpp"

namespace framework {

// Pushes a fresh handler table, then a record of `functions`, each with
// that table as upvalue 1.
void push_handler_record(lua_State* L, const luaL_Reg* functions);

// Keeps the value at `index` (nil forgets) under `name`.
void keep_handler(lua_State* L, std::string_view name, int index);

// The body of a host callback (name, values...): calls the handler kept
// under the name with the values from 2 to `last`, its results dropped; a
// name without a handler is ignored. The handler may yield.
int call_named_handler(lua_State* L, int last);

}  // namespace framework
