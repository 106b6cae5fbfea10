#pragma once

#include "lua/api.hpp"

namespace startup::settings {

// Appends the entries of the list at `list`, in order up to its first
// missing one, to the children of the record at `record`.
void append_children(lua_State* L, int record, int list);
// Copies every key of the record at `from` into the record at `into`,
// replacing what is there (one level).
void merge_into(lua_State* L, int into, int from);

// The module's members.
int merge_array(lua_State* L);
int merge_table(lua_State* L);
int open_settings_merge(lua_State* L);

}  // namespace startup::settings
