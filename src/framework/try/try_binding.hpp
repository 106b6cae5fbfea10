// Structured error handling: `try`, `try_wrap` and `FINALLY_RETURN`.
#pragma once

#include "lua/api.hpp"

namespace framework {

// Module "Res/script/common/base/try".
int open_try(lua_State* L);

}  // namespace framework
