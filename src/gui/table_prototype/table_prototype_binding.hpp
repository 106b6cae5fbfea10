// Module "Res/script/common/base/gui/table_prototype": prototype chains of
// records. A record falls back on its prototype (its metatable, whose
// `__index` is itself) for the keys it lacks; writes stay in the record.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_table_prototype(lua_State* L);

}  // namespace framework
