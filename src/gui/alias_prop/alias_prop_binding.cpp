#include "gui/alias_prop/alias_prop_binding.hpp"

#include "gui/bibind/bibind_binding.hpp"
#include "gui/selector/selector_binding.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

// get(instance, alias, name): every value the alias's selector gives.
int alias_get(lua_State* L) {
  lua_settop(L, 2);
  return selector::get(L, 2);
}

// set(instance, value, alias, name): stores nothing; the change event and
// the propagation follow.
int alias_set(lua_State* L) {
  lua_pushboolean(L, 1);
  return 1;
}

// build(definition, instance, name) -> the instance's alias prop.
int alias_build(lua_State* L) {
  lua_settop(L, 3);
  luaL_checktype(L, 1, LUA_TTABLE);
  selector::build(L, 1, 2);
  const int alias = lua_gettop(L);
  lua_pushliteral(L, "getset");
  lua_setfield(L, alias, "__type");
  lua::push<alias_get>(L);
  lua_setfield(L, alias, "get");
  lua::push<alias_set>(L);
  lua_setfield(L, alias, "set");
  bibind::register_bibind(L, 2, 3, alias);
  lua_settop(L, alias);
  return 1;
}

int alias_from_selector_info(lua_State* L) {
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  lua::push<alias_build>(L);
  lua_setfield(L, 1, "build");
  return 1;
}

int alias(lua_State* L) {
  lua_settop(L, 1);
  selector::push_parsed(L, 1);
  lua_replace(L, 1);
  return alias_from_selector_info(L);
}

}  // namespace

int open_alias_prop(lua_State* L) {
  static constexpr luaL_Reg kFunctions[] = {{"alias_from_selector_info", lua::fn<alias_from_selector_info>},
                                            {"alias", lua::fn<alias>},
                                            {nullptr, nullptr}};
  lua_createtable(L, 0, 2);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace framework
