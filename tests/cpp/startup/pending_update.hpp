// An updater entry whose update never ends, for the tests of a started
// launcher that are not about the update: its run waits in the updater for
// good, as if the package service never answered.
#pragma once

#include "framework/module_names.hpp"
#include "host/module_registry.hpp"
#include "lua/boundary.hpp"

namespace testing_support {

inline int pending_update_waits(lua_State* L) { return lua_yield(L, 0); }
inline int pending_update_nothing(lua_State*) { return 0; }
// Counts its calls in the global `resource_paths_added`.
inline int pending_update_resource_path(lua_State* L) {
  lua_getglobal(L, "resource_paths_added");
  const lua_Integer n = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
  lua_pushinteger(L, n + 1);
  lua_setglobal(L, "resource_paths_added");
  return 0;
}

inline int open_pending_update(lua_State* L) {
  lua_newtable(L);
  for (const char* waits : {"try_update", "get_update_download_info"}) {
    lua_pushcfunction(L, lua::fn<pending_update_waits>);
    lua_setfield(L, -2, waits);
  }
  for (const char* nothing : {"stop", "save", "set_extra_maps_that_need_reload"}) {
    lua_pushcfunction(L, lua::fn<pending_update_nothing>);
    lua_setfield(L, -2, nothing);
  }
  lua_pushcfunction(L, lua::fn<pending_update_resource_path>);
  lua_setfield(L, -2, "add_resource_path");
  lua_newtable(L);
  lua_setfield(L, -2, "maps_that_need_reload");
  return 1;
}

inline void pending_update(host::ModuleRegistry& registry) {
  registry.replace(framework::module_names::updater_entry, lua::fn<open_pending_update>);
}

}  // namespace testing_support
