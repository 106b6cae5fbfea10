// Module "Res/script/common/base/gui/table_util": walks over nested
// records, breadth first with every entry's key path, and along a
// property path.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_table_util(lua_State* L);

namespace table_util {
// Pushes the path at `path` as a list of keys: a text becomes a one-key
// list, a list is pushed itself; anything else pushes nothing and gives false.
bool push_path(lua_State* L, int path);
// Pushes the value at the path (`get_prop`): the record itself for the
// empty path, absent when a value met before the last key is no record.
// Reads go through metamethods (prototype fallbacks, computed reads).
void push_prop(lua_State* L, int record, int path);
}  // namespace table_util

}  // namespace framework
