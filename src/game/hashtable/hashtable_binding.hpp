// Module "base.hashtable" (also "Res/script/common/base/hashtable"):
// `hashtable` of `base`, a two-level store of typed values with weakly held
// keys, and the state's store `Hashtable`.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_hashtable(lua_State* L);

}  // namespace game
