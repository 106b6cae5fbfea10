#include "framework/support/records.hpp"

#include "framework/support/publish.hpp"
#include "lua/boundary.hpp"

namespace framework {

void push_raw(lua_State* L, int record, const char* field) {
  record = lua_absindex(L, record);
  lua_pushstring(L, field);
  lua_rawget(L, record);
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

void set_raw_integer(lua_State* L, int record, const char* field, lua_Integer value) {
  record = lua_absindex(L, record);
  lua_pushstring(L, field);
  lua_pushinteger(L, value);
  lua_rawset(L, record);
}

void set_methods_metatable(lua_State* L, const char* key, const luaL_Reg* methods,
                           lua_CFunction length) {
  lua_newtable(L);
  lua_newtable(L);
  lua::set_functions(L, methods);
  lua_setfield(L, -2, "__index");
  if (length) {
    lua_pushcfunction(L, length);
    lua_setfield(L, -2, "__len");
  }
  lua_setfield(L, LUA_REGISTRYINDEX, key);
}

void attach_methods(lua_State* L, const char* key, const char* module) {
  if (luaL_getmetatable(L, key) == LUA_TNIL) {
    lua_pop(L, 1);
    require_module(L, module);
    lua_pop(L, 1);
    luaL_getmetatable(L, key);
  }
  lua_setmetatable(L, -2);
}

}  // namespace framework
