// Module "base.trigger": triggers, the handles through which handlers of
// game events are held, and the weak registry of live triggers.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_trigger(lua_State* L);

namespace triggers {

// base.trigger (list, callback) -> a new trigger appended to the list.
int make(lua_State* L);

// Pushes the metatable every trigger carries.
void push_metatable(lua_State* L);

}  // namespace triggers

}  // namespace framework
