// Module "host": the host's raw operations that the demonstration scenes
// and the self-checking examples use directly, one function list per job.
#pragma once

#include "lua/api.hpp"

namespace scenes {

extern const luaL_Reg kControlFunctions[];  // controls_binding.cpp
extern const luaL_Reg kTimerFunctions[];    // timers_binding.cpp
extern const luaL_Reg kHttpFunctions[];     // http_binding.cpp
extern const luaL_Reg kWorldFunctions[];    // world_binding.cpp

int open_host(lua_State* L);

}  // namespace scenes
