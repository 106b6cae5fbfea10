// Module "Res/script/common/base/gui/table_prototype": prototype chains of
// records. A record falls back on its prototype (its metatable, whose
// `__index` is itself) for the keys it lacks; writes stay in the record.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_table_prototype(lua_State* L);

namespace table_prototype {
// Pushes the shared base every fallback record ends on (`prototype`).
void push_base(lua_State* L);
// Makes the record at `record` fall back on the record at `prototype`
// (marked as a prototype on the way), as `__new` does.
void fall_back(lua_State* L, int record, int prototype);
}  // namespace table_prototype

}  // namespace framework
