// Values a module keeps for the life of a script state (the class of a
// kind of record, a marker, the set of live triggers), each under a key
// compared by address, held through the state's anchors.
#pragma once

#include "lua/api.hpp"

namespace framework {

// Pushes the value kept under `key` and returns true; pushes nothing and
// returns false while none is kept.
bool push_kept(lua_State* L, const void* key);

// Keeps the value on top under `key` (it stays on top).
void keep(lua_State* L, const void* key);

// Pushes the table kept under `key`, made on first use with `mode` ("k",
// "v" or "kv") as its weak mode, or holding strongly when `mode` is null.
void push_kept_table(lua_State* L, const void* key, const char* mode);

// As luaL_newmetatable, kept through the anchors under the address of
// `name`: pushes the metatable, made on first use with `__name` = name;
// returns true when it was made just now, for the caller to fill.
bool push_kept_metatable(lua_State* L, const char* name);

// Whether the value at `index` has the metatable kept under `key`.
bool has_kept_metatable(lua_State* L, int index, const void* key);

// Sets the metatable kept under `key` on the table on top.
void set_kept_metatable(lua_State* L, const void* key);

}  // namespace framework
