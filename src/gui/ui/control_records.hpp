// The control records on the script side: the root "main", parents and
// children, waiting controls made by `view`, and the lists they sit in.
#pragma once

#include "lua/api.hpp"

namespace framework::ui {

// Lists of records (a parent's `child`, the creation queue).
void push_list_copy(lua_State* L, int list);
void append(lua_State* L, int list, int value);
void take_out(lua_State* L, int list, int value);
// Takes the first entry equal to `value` out of the list, when there is one.
void take_out_first(lua_State* L, int list, int value);

// Makes the root "main" once a state: its record and its host control.
void make_root(lua_State* L);
// Adding `child` under `control` on the script side.
void attach(lua_State* L, int control, int child);
// The record at `record` becomes a waiting control under the root.
void make_view(lua_State* L, int record);
// The same for a record just made, which no list holds yet, whose name and
// id (nil for none) are at `name` and `id`.
void make_new_view(lua_State* L, int record, int name, int id);

// Passes the record at `record` through the constructor `type` of `ui`
// (the type's template stamp).
void construct(lua_State* L, int record, const char* type);

void emit_prop_changed(lua_State* L, int control, int property, int value);

}  // namespace framework::ui
