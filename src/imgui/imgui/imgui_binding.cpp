// The facade is made once per state and kept: a second load (a hot
// reload) gives the same table, its registry, `RMGUI` and clean-up pass.
#include "imgui/imgui/imgui_binding.hpp"

#include <cstdint>

#include "controls/module_names.hpp"
#include "controls/theme/theme_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "gui/ui/control_records.hpp"
#include "host/script_state.hpp"
#include "imgui/imgui/bridge_binding.hpp"
#include "imgui/imgui/host_calls.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace imgui {

namespace {

const char kFacade = 0;
const char kThemeHandle = 0;

// A style default: a text, a whole number, or false (`off`).
struct StyleDefault {
  const char* key;
  const char* text = nullptr;
  std::int64_t number = 0;
  bool off = false;
};

constexpr StyleDefault kInputDefaults[] = {
    {"width", nullptr, 60, false},        {"height", nullptr, 25, false},    {"text_size", nullptr, 14, false},
    {"text_color", "#232323", 0, false},  {"adaptive", nullptr, 0, true},    {"multi_line", nullptr, 0, true},
};
constexpr StyleDefault kDropdownDefaults[] = {
    {"width", nullptr, 40, false},
    {"height", nullptr, 25, false},
    {"text_color", "#232323", 0, false},
    {"hover_color", "#AE4C15", 0, false},
};

template <size_t N>
void push_widget_entry(lua_State* L, const StyleDefault (&defaults)[N]) {
  lua_createtable(L, 0, 1);
  lua_createtable(L, 0, static_cast<int>(N));
  for (const StyleDefault& d : defaults) {
    if (d.text != nullptr) {
      lua_pushstring(L, d.text);
    } else if (d.off) {
      lua_pushboolean(L, 0);
    } else {
      lua_pushinteger(L, static_cast<lua_Integer>(d.number));
    }
    lua_setfield(L, -2, d.key);
  }
  lua_setfield(L, -2, "default");
}

// style.add(widget name, style record, style id) -> the id it is stored
// under. Upvalue: the registry.
int add_style(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  const int id_type = lua_type(L, 3);
  luaL_argcheck(L, id_type == LUA_TNONE || id_type == LUA_TNIL || id_type == LUA_TSTRING || lua_isinteger(L, 3), 3,
                "a style id is a text or a whole number");
  lua_settop(L, 3);
  const int registry = lua_upvalueindex(1);
  lua_pushvalue(L, 1);
  const int type = lua_rawget(L, registry);
  if (type == LUA_TNIL) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, -2);
    lua_rawset(L, registry);
  } else if (type != LUA_TTABLE) {
    return luaL_argerror(L, 1, "not a widget name");
  }
  const int entry = lua_gettop(L);
  const bool named = !lua_isnil(L, 3) && !(id_type == LUA_TSTRING && lua::to_view(L, 3) == "default");
  if (named) {
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 2);
    lua_rawset(L, entry);
    lua_pushvalue(L, 3);
    return 1;
  }
  const auto next = static_cast<lua_Integer>(lua_rawlen(L, entry)) + 1;
  lua_pushvalue(L, 2);
  lua_rawseti(L, entry, next);
  lua_pushinteger(L, next);
  return 1;
}

void push_style_registry(lua_State* L) {
  lua_createtable(L, 0, 3);
  push_widget_entry(L, kInputDefaults);
  lua_setfield(L, -2, "input");
  push_widget_entry(L, kDropdownDefaults);
  lua_setfield(L, -2, "dropdown");
  lua_pushvalue(L, -1);
  lua::push<add_style>(L, 1);
  lua_setfield(L, -2, "add");
}

// The theme subscriber: the facade's `theme` follows. Upvalue: the facade.
int follow_theme(lua_State* L) {
  lua_settop(L, 1);
  lua_pushliteral(L, "theme");
  lua_pushvalue(L, 1);
  lua_rawset(L, lua_upvalueindex(1));
  return 0;
}

}  // namespace

int open_facade(lua_State* L) {
  if (framework::push_kept(L, &kFacade)) return 1;
  auto& state = host::ScriptState::of(L);
  state.load(L, framework::module_names::ui);  // the bridge's trees are controls of `base.ui`
  framework::ui::make_root(L);                  // views open on the root "main"
  lua_createtable(L, 0, 32);
  const int facade = lua_gettop(L);
  set_operations(L, false);
  push_style_registry(L);
  lua_setfield(L, facade, "style");
  controls::theme::push_current(L);
  lua_setfield(L, facade, "theme");
  lua_pushvalue(L, facade);
  lua::push<follow_theme>(L, 1);
  controls::theme::subscribe(L, -1);
  // The theme module holds its subscribers weakly: the handle is kept for
  // the life of the state.
  framework::keep(L, &kThemeHandle);
  lua_pop(L, 2);
  install_bridge(L, facade);
  lua_settop(L, facade);
  framework::keep(L, &kFacade);
  return 1;
}

}  // namespace imgui
