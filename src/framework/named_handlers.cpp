/*
 * Stores one handler per name in a table and calls it when the host reports that name.
 * push_handler_record creates the table and shares it with the facade's functions as upvalue 1;
 * keep_handler and call_named_handler reach it only there, so they must run inside one of those
 * functions.
 */
#include "framework/named_handlers.hpp"

#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

void push_handler_record(lua_State* L, const luaL_Reg* functions) {
  lua_newtable(L);
  lua_newtable(L);
  // luaL_setfuncs pops this copy, which leaves the handler table below the finished record.
  lua_pushvalue(L, -2);
  luaL_setfuncs(L, functions, 1);
}

void keep_handler(lua_State* L, std::string_view name, int index) {
  // A relative index would point elsewhere once the name is pushed.
  index = lua_absindex(L, index);
  lua::push(L, name);
  lua_pushvalue(L, index);
  lua_settable(L, lua_upvalueindex(1));
}

int call_named_handler(lua_State* L, int last) {
  lua_settop(L, last);
  if (lua_type(L, 1) != LUA_TSTRING) return 0;
  lua_pushvalue(L, 1);
  if (lua_gettable(L, lua_upvalueindex(1)) == LUA_TNIL) return 0;
  // The handler takes the name's slot: with last = 3 the stack (name, a, b) becomes (handler, a,
  // b), ready for a call with two arguments.
  lua_replace(L, 1);
  return lua::call<lua::no_results>(L, last - 1, 0, 0);
}

}  // namespace framework
