#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/table_writer": returns the table-text writer.
int open_table_writer(lua_State* L);
}  // namespace framework
