#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/init": loads the common library's main module.
int open_common_init(lua_State* L);
// Module "Res/script/common/main": the common entry chain.
int open_common_main(lua_State* L);
}  // namespace framework
