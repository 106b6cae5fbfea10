#include "framework/localization/localization_binding.hpp"

#include <string>

#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

struct Language {
  std::string current;
};

std::string& language(lua_State* L) { return host::ScriptState::of(L).data<Language>().current; }

void hand_to_host(lua_State* L) {
  host::ScriptState::of(L).services().localization.set_language(language(L));
}

int set_language(lua_State* L) {
  language(L) = lua::check_view(L, 1);
  hand_to_host(L);
  return 0;
}

int get_language(lua_State* L) {
  lua::push(L, language(L));
  return 1;
}

// The host takes up the localisation files of resource folders added
// since the language was last handed to it.
int add_resource_path(lua_State* L) {
  hand_to_host(L);
  return 0;
}

// No text table is kept: every key reads absent.
int get_text(lua_State* L) {
  lua_pushnil(L);
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"set_language", lua::fn<set_language>},
    {"get_language", lua::fn<get_language>},
    {"add_resource_path", lua::fn<add_resource_path>},
    {"get_text", lua::fn<get_text>},
    {nullptr, nullptr},
};

}  // namespace

int open_localization(lua_State* L) {
  language(L).clear();
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  lua_getfield(L, -1, "set_language");
  lua_setglobal(L, "set_language");
  return 1;
}

}  // namespace framework
