#include "updater/env/env_binding.hpp"

#include <string>

#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace updater {

namespace {

struct Environment {
  std::string name = "test";
};

Environment& environment(lua_State* L) { return host::ScriptState::of(L).data<Environment>(); }

int env_get(lua_State* L) {
  lua::push(L, environment(L).name);
  return 1;
}

int env_set(lua_State* L) {
  environment(L).name = lua::check_view(L, 1);
  return 0;
}

const luaL_Reg kFunctions[] = {{"get", lua::fn<env_get>}, {"set", lua::fn<env_set>}, {nullptr, nullptr}};

}  // namespace

int open_env(lua_State* L) {
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace updater
