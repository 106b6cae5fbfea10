// The icon table stays a Lua table (id -> list of file names) that callers
// may change; the layer lookups read it as it is.
#include "controls/icons/icons_binding.hpp"

#include <string>

#include "controls/icons/icon_table.hpp"
#include "controls/module_names.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::icons {

namespace {

// Both are passed by address: two objects give two distinct keys although their values are equal.
const char kModule = 0;
const char kTable = 0;

// If the table is not kept yet, loading the module runs open_icons, which keeps it, so the second
// attempt finds it.
void push_table(lua_State* L) {
  if (framework::push_kept(L, &kTable)) return;
  host::ScriptState::of(L).load(L, module_names::icons);
  if (!framework::push_kept(L, &kTable)) luaL_error(L, "the icon module did not load");
}

void push_files(lua_State* L, std::string_view primary, std::string_view secondary) {
  lua_createtable(L, secondary.empty() ? 1 : 2, 0);
  lua::push(L, primary);
  lua_rawseti(L, -2, 1);
  if (!secondary.empty()) {
    lua::push(L, secondary);
    lua_rawseti(L, -2, 2);
  }
}

int get_primary(lua_State* L) {
  push_layer(L, 1, 1);
  return 1;
}

int get_secondary(lua_State* L) {
  push_layer(L, 1, 2);
  return 1;
}

int get_icons(lua_State* L) {
  push_table(L);
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"get_primary", lua::fn<get_primary>},
    {"get_secondary", lua::fn<get_secondary>},
    {"get_icons", lua::fn<get_icons>},
    {nullptr, nullptr},
};

}  // namespace

// A nil or unknown id, a missing layer or an entry that is not a string gives the transparent
// image. So `pen` with layer 1 gives image/icon/笔-主.png, while `check` with layer 2 gives
// image/transparent.png, since its list has one file.
void push_layer(lua_State* L, int id, int layer) {
  id = lua_absindex(L, id);
  const int top = lua_gettop(L);
  if (!lua_isnoneornil(L, id)) {
    push_table(L);
    lua_pushvalue(L, id);
    if (lua_gettable(L, -2) == LUA_TTABLE && lua_geti(L, -1, layer) == LUA_TSTRING) {
      std::string path(kFolder);
      path += lua::to_view(L, -1);
      // The path is already a copy here, so dropping the Lua string it was read from does no harm.
      lua_settop(L, top);
      lua::push(L, path);
      return;
    }
  }
  lua_settop(L, top);
  lua::push(L, kTransparent);
}

int open_icons(lua_State* L) {
  if (framework::push_kept(L, &kModule)) return 1;
  lua_createtable(L, 0, static_cast<int>(named_ids().size() + fixed_ids().size()));
  for (const Named& icon : named_ids()) {
    push_files(L, std::string(icon.base) + std::string(kPrimarySuffix),
               std::string(icon.base) + std::string(kSecondarySuffix));
    lua::push(L, icon.id);
    lua_insert(L, -2);
    lua_rawset(L, -3);
  }
  for (const Fixed& icon : fixed_ids()) {
    push_files(L, icon.primary, icon.secondary);
    lua::push(L, icon.id);
    lua_insert(L, -2);
    lua_rawset(L, -3);
  }
  // The table has its own key because push_table looks for it there; the returned module holds
  // just the functions.
  framework::keep(L, &kTable);
  lua_pop(L, 1);
  luaL_newlib(L, kFunctions);
  framework::keep(L, &kModule);
  return 1;
}

}  // namespace controls::icons
