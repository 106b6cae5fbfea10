#include "framework/argv/argv_binding.hpp"

#include <string>

#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

const host::LaunchArgs& args(lua_State* L) { return host::ScriptState::of(L).services().args; }

// The value of the argument named at 1; a name that is not a text names
// no argument, so it reads as one that was not given.
std::string value_of(lua_State* L) {
  return lua_type(L, 1) == LUA_TSTRING ? args(L).value(lua::to_view(L, 1)) : std::string();
}

int argv_get(lua_State* L) {
  lua::push(L, value_of(L));
  return 1;
}

int argv_get_bool(lua_State* L) {
  const std::string value = value_of(L);
  lua_pushboolean(L, value == "true" || value == "1");
  return 1;
}

int argv_has(lua_State* L) {
  lua_pushboolean(L, lua_type(L, 1) == LUA_TSTRING && args(L).has(lua::to_view(L, 1)));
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

bool editor_debugging(lua_State* L) {
  const auto& args = host::ScriptState::of(L).services().args;
  return args.has("editor_server_debug") || args.has("editor_lobby_debug");
}

}  // namespace framework
