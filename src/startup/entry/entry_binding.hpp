#pragma once
#include "lua/api.hpp"
namespace startup {
// Module "Res/startup/application/init", the startup state's entry: loads
// the framework ("@common.base"), then includes the launcher package.
int open_entry(lua_State* L);
}  // namespace startup
