#include "framework/support/records.hpp"

#include "lua/stack.hpp"

namespace framework {

namespace {

// The records live where scripts can replace them (a record's field may
// hold another record): what is not a table raises instead of being read.
void check_record(lua_State* L, int record, const char* field) {
  if (lua_type(L, record) != LUA_TTABLE) {
    luaL_error(L, "a record was expected for its field '%s', not %s", field,
               luaL_typename(L, record));
  }
}

// Where the record at `record` sits once one more value is pushed.
constexpr int below_one_more(int record) {
  return record < 0 && record > LUA_REGISTRYINDEX ? record - 1 : record;
}

}  // namespace

int push_raw(lua_State* L, int record, const char* field) {
  check_record(L, record, field);
  lua_pushstring(L, field);
  return lua_rawget(L, below_one_more(record));
}

lua_Integer raw_integer(lua_State* L, int record, const char* field) {
  push_raw(L, record, field);
  const lua_Integer value = lua_tointeger(L, -1);
  lua_pop(L, 1);
  return value;
}

bool raw_flag(lua_State* L, int record, const char* field) {
  push_raw(L, record, field);
  const bool value = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return value;
}

void set_raw(lua_State* L, int record, const char* field) {
  check_record(L, record, field);
  lua_pushstring(L, field);
  lua_insert(L, -2);
  lua_rawset(L, below_one_more(record));
}

void set_raw_integer(lua_State* L, int record, const char* field, lua_Integer value) {
  check_record(L, record, field);
  record = lua_absindex(L, record);
  lua_pushstring(L, field);
  lua_pushinteger(L, value);
  lua_rawset(L, record);
}

void call_method(lua_State* L, int self, const char* method, int nargs, int nresults) {
  self = lua_absindex(L, self);
  lua_getfield(L, self, method);
  lua_pushvalue(L, self);
  lua_rotate(L, -(nargs + 2), 2);
  lua_call(L, nargs + 1, nresults);
}

std::string field_text(lua_State* L, int table, const char* key) {
  lua_getfield(L, table, key);
  const int type = lua_type(L, -1);
  std::string out = type == LUA_TSTRING || type == LUA_TNUMBER ? lua::to_text(L, -1) : "";
  lua_pop(L, 1);
  return out;
}

}  // namespace framework
