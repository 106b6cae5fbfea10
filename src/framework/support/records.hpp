// Reading and making the records the framework's modules keep in Lua.
#pragma once

#include "lua/api.hpp"

namespace framework {

// The record's own field (no metamethods), pushed or read as a value.
void push_raw(lua_State* L, int record, const char* field);
lua_Integer raw_integer(lua_State* L, int record, const char* field);
bool raw_flag(lua_State* L, int record, const char* field);
void set_raw_integer(lua_State* L, int record, const char* field, lua_Integer value);

// Stores in the registry under `key` a metatable whose `__index` holds the
// `methods` and whose `__len` is `length` (when given).
void set_methods_metatable(lua_State* L, const char* key, const luaL_Reg* methods,
                           lua_CFunction length = nullptr);

// Sets the metatable stored under `key` on the record on top, loading the
// module `module` first when the metatable is not there yet.
void attach_methods(lua_State* L, const char* key, const char* module);

}  // namespace framework
