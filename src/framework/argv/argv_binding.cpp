#include "framework/argv/argv_binding.hpp"

#include <string>

#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

const host::LaunchArgs& args(lua_State* L) { return host::ScriptState::of(L).services().args; }

int argv_get(lua_State* L) {
  lua::push(L, args(L).value(lua::check_view(L, 1)));
  return 1;
}

int argv_get_bool(lua_State* L) {
  const std::string value = args(L).value(lua::check_view(L, 1));
  lua_pushboolean(L, value == "true" || value == "1");
  return 1;
}

int argv_has(lua_State* L) {
  lua_pushboolean(L, args(L).has(lua::check_view(L, 1)));
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"get", lua::fn<argv_get>},
    {"get_bool", lua::fn<argv_get_bool>},
    {"has", lua::fn<argv_has>},
    {nullptr, nullptr},
};

}  // namespace

int open_argv(lua_State* L) {
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace framework
