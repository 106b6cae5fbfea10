// Reading and writing the own fields of the records the framework's modules keep in Lua.
#pragma once

#include <string>

#include "lua/api.hpp"

namespace framework {

// The record's own field (no metamethods), pushed (returning its type) or
// read as a value. Each of these raises when `record` is not a table.
int push_raw(lua_State* L, int record, const char* field);
lua_Integer raw_integer(lua_State* L, int record, const char* field);
bool raw_flag(lua_State* L, int record, const char* field);
void set_raw_integer(lua_State* L, int record, const char* field, lua_Integer value);
// Sets the record's own field to the value on top of the stack; pops it.
void set_raw(lua_State* L, int record, const char* field);

// self:method(...) for the `nargs` values on top of the stack (popped);
// `nresults` results kept.
void call_method(lua_State* L, int self, const char* method, int nargs, int nresults = 0);

// The table's field (metamethods honoured) as text when it is a text or a
// number, else the empty text.
std::string field_text(lua_State* L, int table, const char* key);

}  // namespace framework
