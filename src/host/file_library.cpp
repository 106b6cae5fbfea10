#include "host/file_library.hpp"

#include <string>
#include <vector>

#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace host {

namespace {

Files& files(lua_State* L) { return ScriptState::of(L).services().files; }

void push_list(lua_State* L, const std::vector<std::string>& items) {
  lua_createtable(L, static_cast<int>(items.size()), 0);
  lua_Integer i = 0;
  for (const auto& item : items) {
    lua::push(L, item);
    lua_rawseti(L, -2, ++i);
  }
}

// write(path, content) -> code
int write(lua_State* L) {
  lua_pushinteger(L, files(L).write(lua::check_view(L, 1), lua::check_view(L, 2)));
  return 1;
}

// read(path) -> 0, content | code
int read(lua_State* L) {
  const ReadResult result = files(L).read(lua::check_view(L, 1));
  lua_pushinteger(L, result.code);
  if (result.code != 0) return 1;
  lua::push(L, result.content);
  return 2;
}

// remove(path) -> code
int remove(lua_State* L) {
  lua_pushinteger(L, files(L).remove(lua::check_view(L, 1)));
  return 1;
}

template <bool (Files::*op)(std::string_view, std::string_view)>
int two_paths(lua_State* L) {
  lua_pushboolean(L, (files(L).*op)(lua::check_view(L, 1), lua::check_view(L, 2)));
  return 1;
}

int create_dir(lua_State* L) {
  lua_pushboolean(L, files(L).create_dir(lua::check_view(L, 1)));
  return 1;
}

template <bool (Files::*test)(std::string_view) const>
int path_test(lua_State* L) {
  lua_pushboolean(L, (files(L).*test)(lua::check_view(L, 1)));
  return 1;
}

template <std::vector<std::string> (Files::*names)(std::string_view) const>
int path_list(lua_State* L) {
  push_list(L, (files(L).*names)(lua::check_view(L, 1)));
  return 1;
}

int attribute_type(lua_State* L) {
  lua::push(L, files(L).attribute_type(lua::check_view(L, 1)));
  return 1;
}

int file_time(lua_State* L) {
  const auto time = files(L).file_time(lua::check_view(L, 1));
  if (!time) return 0;
  lua_pushinteger(L, static_cast<lua_Integer>(*time));
  return 1;
}

// The host's user folder: "User" under the application root.
int get_user_data_path(lua_State* L) {
  lua::push(L, files(L).root().generic_string() + "/User");
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"write", lua::fn<write>},
    {"read", lua::fn<read>},
    {"remove", lua::fn<remove>},
    {"copy", lua::fn<two_paths<&Files::copy>>},
    {"rename", lua::fn<two_paths<&Files::rename>>},
    {"copy_to_folder", lua::fn<two_paths<&Files::copy_to_folder>>},
    {"create_dir", lua::fn<create_dir>},
    {"exist_dir", lua::fn<path_test<&Files::exist_dir>>},
    {"exist_file", lua::fn<path_test<&Files::exist_file>>},
    {"list", lua::fn<path_list<&Files::list>>},
    {"walk_dir", lua::fn<path_list<&Files::walk_dir>>},
    {"attribute_type", lua::fn<attribute_type>},
    {"file_time", lua::fn<file_time>},
    {"get_user_data_path", lua::fn<get_user_data_path>},
    {nullptr, nullptr},
};

}  // namespace

void install_file_library(lua_State* L) {
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "io");
  lua_pop(L, 1);
  lua_setglobal(L, "io");
}

}  // namespace host
