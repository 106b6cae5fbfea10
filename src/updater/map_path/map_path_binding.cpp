#include "updater/map_path/map_path_binding.hpp"

#include <string>

#include "framework/json/json.hpp"
#include "framework/path/path_binding.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/local_version/local_version.hpp"

namespace updater {

namespace {

constexpr char kRecordKey = 0;
constexpr const char* kFileName = "MAP_PATH.JSON";

int mp_name(lua_State* L) {
  lua_pushstring(L, kFileName);
  return 1;
}

// set(self, name, folder)
int mp_set(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkstring(L, 2);
  luaL_checkstring(L, 3);
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 0;
}

// save(self, folder): the entries to "MAP_PATH.JSON" in the folder; the
// write's result is not examined.
int mp_save(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const std::string folder = framework::path_or_text(L, 2);
  auto& state = host::ScriptState::of(L);
  if (state.info().kind == host::StateKind::game &&
      !local_version::inside_update_folder(state.services().files.root(), folder)) {
    lua::raise(L, "install folder record [" + folder + "] is outside the update folder");
  }
  const std::string text = framework::json::encode(L, 1);
  state.services().files.write(folder + "/" + kFileName, text);
  return 0;
}

const luaL_Reg kMethods[] = {
    {"name", lua::fn<mp_name>}, {"set", lua::fn<mp_set>}, {"save", lua::fn<mp_save>}, {nullptr, nullptr}};

}  // namespace

int open_map_path(lua_State* L) {
  if (framework::push_kept(L, &kRecordKey)) return 1;
  lua_newtable(L);
  if (framework::push_kept_metatable(L, "update.core.map_path")) {
    lua_newtable(L);
    lua::set_functions(L, kMethods);
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
  framework::keep(L, &kRecordKey);
  return 1;
}

}  // namespace updater
