// Module "base.table" (also "Res/script/common/base/table"): the game data
// tables, `table` of `base`, read from the host by name on first use with
// the map editor's exports merged in, and their six accessors.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_table(lua_State* L);

// Pushes the data table `name` as `table` of `base` gives it (read on first
// use); pushes nothing and returns false before the module has loaded.
bool push_data_table(lua_State* L, const char* name);

// skill_table of base, for native callers (push it and call it): (name,
// level, key) -> the entry at `level` of the per-level list `key` of the
// skill `name`, or nothing.
int skill_table_entry(lua_State* L);

// Pushes the reverse of the number map `group` of the "constant" table
// (host number -> name, non-numeric and NaN entries left out), made on
// first use and kept under `key`; empty before the tables have loaded.
void push_constant_names(lua_State* L, const void* key, const char* group);

}  // namespace game
