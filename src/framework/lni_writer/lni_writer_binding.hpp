#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/lni_writer": returns the LNI writer.
int open_lni_writer(lua_State* L);
}  // namespace framework
