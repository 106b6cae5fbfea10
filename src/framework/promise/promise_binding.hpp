// Promises: a value and an error set once, waited for by any number of
// readers; joins over several promises; functions run as promises.
#pragma once

#include "lua/api.hpp"

namespace framework {

// Module "Res/script/common/base/promise".
int open_promise(lua_State* L);

}  // namespace framework
