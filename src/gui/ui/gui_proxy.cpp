// `gui` of `ui`: the counting proxy through which the framework calls the
// host's control functions by control id.
#include "gui/ui/gui_proxy.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "gui/ui/control_values.hpp"
#include "gui/ui/ui_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::ui {

namespace {

// "set_" names that are host setters of their own, not property writes.
constexpr std::array<std::string_view, 10> kPlainSetters = {
    "set_global_scale",        "set_control_prop",      "set_show",
    "set_line_width",          "set_line_color",        "set_fill_color",
    "set_window_silent",       "set_scene_view_priority", "set_scene_view_scale",
    "set_scene_view_scissor_rect"};

std::vector<host::ControlValue> values_from(lua_State* L, int first) {
  std::vector<host::ControlValue> values;
  for (int i = first; i <= lua_gettop(L); ++i) values.push_back(value_at(L, i));
  return values;
}

// A property write of `set_<name>`. Upvalue: the property name.
int gui_set_property(lua_State* L) {
  const std::string id = lua::to_text(L, 1);
  const char* property = lua_tostring(L, lua_upvalueindex(1));
  if (lua_gettop(L) <= 2) {
    lua_settop(L, 2);
    host_set(L, id, property, 2);
    return 0;
  }
  // Several values travel as one list.
  lua_createtable(L, lua_gettop(L) - 1, 0);
  for (int i = 2; i < lua_gettop(L); ++i) {
    lua_pushvalue(L, i);
    lua_rawseti(L, -2, i - 1);
  }
  host_set(L, id, property, lua_gettop(L));
  return 0;
}

// Any other control function. Upvalue: its name.
int gui_call(lua_State* L) {
  const std::string id = lua_isnoneornil(L, 1) ? std::string() : lua::to_text(L, 1);
  auto results = host_call(L, lua::to_view(L, lua_upvalueindex(1)), id, values_from(L, 2));
  for (const auto& result : results) ui::push_control_value(L, result);
  return static_cast<int>(results.size());
}

int gui_set_show(lua_State* L) {
  host_show(L, lua::to_text(L, 1), lua_toboolean(L, 2));
  return 0;
}

int gui_set_array(lua_State* L) {
  lua_settop(L, 2);
  push_ref(L, data(L).id_map);
  lua_pushvalue(L, 1);
  if (lua_rawget(L, -2) != LUA_TTABLE) return 0;
  if (push_raw(L, -1, "__set_array") != LUA_TFUNCTION) return 0;
  lua_pushvalue(L, 2);
  return lua::call<lua::no_results>(L, 1, 0, 0);
}

}  // namespace

// __index of `gui`: makes the forwarding function of a name once.
int gui_index(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string_view name = lua::to_view(L, 2);
  bool plain = false;
  for (auto setter : kPlainSetters) plain = plain || setter == name;
  if (name == "set_show") {
    lua::push<gui_set_show>(L);
  } else if (name == "set_array") {
    lua::push<gui_set_array>(L);
  } else if (name.starts_with("set_") && !plain) {
    lua::push(L, name.substr(4));
    lua::push<gui_set_property>(L, 1);
  } else {
    lua_pushvalue(L, 2);
    lua::push<gui_call>(L, 1);
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, 1);
  return 1;
}

// ---- host calls through the counting proxy -------------------------------

void host_set(lua_State* L, std::string_view id, std::string_view property, int value) {
  ++data(L).calls;
  controls(L).set(id, property, value_at(L, value));
}

// set_show: only for created ids, and-ed with the control's `_visible`.
void host_show(lua_State* L, std::string_view id, bool visible) {
  auto& ui = data(L);
  push_ref(L, ui.map);
  lua::push(L, id);
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  push_raw(L, -1, "_visible");
  const bool own = lua_isnil(L, -1) || lua_toboolean(L, -1);
  lua_pop(L, 3);
  ++ui.calls;
  controls(L).show(id, visible && own);
}

std::vector<host::ControlValue> host_call(lua_State* L, std::string_view name, std::string_view id,
                                          std::vector<host::ControlValue> args) {
  ++data(L).calls;
  return controls(L).call(name, id, std::move(args));
}

}  // namespace framework::ui
