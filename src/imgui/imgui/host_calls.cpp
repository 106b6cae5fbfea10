/*
 * Exposes the host's immediate-mode UI to Lua: arguments come off the stack, service() finds the
 * state's UI object, and results go back as plain Lua values. Begin calls make a view or an
 * element current, and the props, state and data calls then act on the current one, so begins and
 * ends must pair up. Props flow from the table a script function returns, through apply_props and
 * fields_of, to the host. Script data sits in tables filed under the host's keys, and entries of
 * removed keys are cleared when a view opens or a data table is asked for.
 */
#include "imgui/imgui/host_calls.hpp"

#include <cmath>

#include "gui/ui/control_values.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace imgui {

namespace {

// The data tables by element or view key, for the life of the state.
struct TableData {
  lua::Anchors anchors;
  // The anchor of the outer table; 0 means it has not been made yet.
  int tables = 0;
};

// Leaves the outer table on top on both paths; push_data takes the stack top as its index.
void push_tables(lua_State* L) {
  auto& d = host::ScriptState::of(L).data<TableData>();
  if (d.tables == 0) {
    lua_newtable(L);
    d.tables = d.anchors.hold(L, -1);
    return;
  }
  d.anchors.push(L, d.tables);
}

// The element's props from the table at `index`: its text keys and the
// values the control host takes.
host::ControlFields fields_of(lua_State* L, int index) {
  // Made absolute because the key and value pushed by the loop would shift a relative index such
  // as the -1 that apply_props passes.
  index = lua_absindex(L, index);
  host::ControlFields fields;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    // The key's type is tested before it is read as text: converting a number key in place would
    // confuse lua_next.
    if (lua_type(L, -2) == LUA_TSTRING) {
      host::ControlValue value = framework::ui::to_control_value(L, -1);
      // A value the control host cannot take is left out instead of being sent as an empty field.
      if (!std::holds_alternative<std::monostate>(value)) {
        fields.insert_or_assign(std::string(lua::to_view(L, -2)), std::move(value));
      }
    }
    lua_pop(L, 1);
  }
  return fields;
}

void set_bool(lua_State* L, int table, const char* key, bool on) {
  // An off flag stays absent, so scripts read nil, which is false in a condition.
  if (!on) return;
  lua_pushboolean(L, 1);
  lua_setfield(L, table, key);
}

void set_button(lua_State* L, int table, const char* key, const std::optional<int>& button) {
  // Tests for presence and not for the number, so button 0 is still written, and 0 counts as true
  // in Lua.
  if (!button) return;
  lua_pushinteger(L, *button);
  lua_setfield(L, table, key);
}

void set_table_of(lua_State* L, int table, const char* key, host::ImmediateKey element) {
  if (element == 0) return;
  // Hands out the same table that `data` returns for that element, so writes through either are
  // shared.
  push_data(L, element);
  lua_setfield(L, table, key);
}

void set_range(lua_State* L, int table, const char* key, const std::optional<host::ElementState::Range>& range) {
  if (!range) return;
  lua_createtable(L, 2, 0);
  lua_pushnumber(L, range->first);
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, range->second);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, table, key);
}

void set_text(lua_State* L, int table, const char* key, const std::optional<std::string>& text) {
  // An empty text is still set; only a missing one leaves the field out.
  if (!text) return;
  lua::push(L, *text);
  lua_setfield(L, table, key);
}

// A retained control's id as the host knows it: a text or a whole number.
std::string id_at(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING) return std::string(lua::to_view(L, index));
  // The integer 7 gives "7", but the float 7.0 is not an integer to Lua and gives an empty id.
  if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
  return {};
}

// Stack: 1 the type (upvalue), then the caller's arguments.
int begin_typed(lua_State* L) {
  // Putting the type first shifts the caller's arguments up by one: begin_panel("a", f) arrives as
  // begin_ui("panel", "a", f).
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  return begin_ui(L);
}

int end_typed(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  return end_ui(L);
}

// simple_<type>(name, values..., props function)
int simple_typed(lua_State* L) {
  const int top = lua_gettop(L);
  auto& ui = service(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  const std::string type(lua::to_view(L, -1));
  lua_pop(L, 1);
  ui.begin_element(type, name_at(L, 1));
  // The last argument is the function and those between it and the name are its values: for ("a",
  // x, y, f), top is 4 and the count is 2. A name alone sets no props.
  if (top >= 2) apply_props(L, top, 2, top - 2);
  ui.end_element();
  return 0;
}

}  // namespace

host::ImmediateUi& service(lua_State* L) {
  host::ImmediateUi* ui = host::ScriptState::of(L).immediate_ui();
  if (!ui) lua::raise(L, "the host has no immediate-mode UI");
  return *ui;
}

host::ImmediateName name_at(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TSTRING:
      return std::string(lua::to_view(L, index));
    case LUA_TNUMBER: {
      if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
      // A whole float names the same thing as the integer: 5.0 gives 5, while 5.5 raises. The
      // bound lies just under 2^63, about 9.22e18, so the cast cannot overflow.
      const double n = lua_tonumber(L, index);
      // Whole numbers within the integers' range only.
      if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 9.2e18) return static_cast<std::int64_t>(n);
      break;
    }
    default:
      break;
  }
  luaL_argerror(L, index, "a name is a text or a whole number");
  return {};
}

void push_data(lua_State* L, host::ImmediateKey key) {
  if (key == 0) {
    lua_pushnil(L);
    return;
  }
  push_tables(L);
  const int tables = lua_gettop(L);
  if (auto* ui = host::ScriptState::of(L).immediate_ui()) {
    // Clearing comes before the lookup, so a key that is itself on the removed list gets a fresh
    // table and not its old data.
    for (const host::ImmediateKey gone : ui->take_removed()) {
      lua_pushnil(L);
      lua_rawseti(L, tables, static_cast<lua_Integer>(gone));
    }
  }
  if (lua_rawgeti(L, tables, static_cast<lua_Integer>(key)) == LUA_TNIL) {
    lua_pop(L, 1);
    lua_newtable(L);
    // One copy is stored and the other stays on the stack as the result.
    lua_pushvalue(L, -1);
    lua_rawseti(L, tables, static_cast<lua_Integer>(key));
  }
  lua_remove(L, tables);
}

void apply_props(lua_State* L, int function, int first, int count) {
  function = lua_absindex(L, function);
  first = lua_absindex(L, first);
  luaL_checktype(L, function, LUA_TFUNCTION);
  // Raises if the stack cannot grow, before the function and its values are pushed.
  luaL_checkstack(L, count + 2, "too many props values");
  lua_pushvalue(L, function);
  for (int i = 0; i < count; ++i) lua_pushvalue(L, first + i);
  // The call is unprotected, so an error in the props function passes on to the caller.
  lua_call(L, count, 1);
  if (lua_istable(L, -1)) service(L).props(fields_of(L, -1));
  lua_pop(L, 1);
}

// begin_view(root, name) -> whether the view is drawn
int begin_view(lua_State* L) {
  auto& ui = service(L);
  // Checked before the view opens, so a bad name raises without leaving a view open.
  const host::ImmediateName name = name_at(L, 2);
  // The tables of what went are let go while views open.
  push_tables(L);
  for (const host::ImmediateKey gone : ui.take_removed()) {
    lua_pushnil(L);
    lua_rawseti(L, -2, static_cast<lua_Integer>(gone));
  }
  lua_pop(L, 1);
  lua_pushboolean(L, ui.begin_view(id_at(L, 1), name));
  return 1;
}

int end_view(lua_State* L) {
  service(L).end_view();
  return 0;
}

// begin_ui(type, name, group_prop) -> whether the element is drawn; a
// function in the name's place is the group_prop of an unnamed element.
int begin_ui(lua_State* L) {
  luaL_checkstring(L, 1);
  const std::string type(lua::to_view(L, 1));
  int group = 3;
  host::ImmediateName name;
  // begin_ui("panel", f) takes f from index 2 and leaves the name empty.
  if (lua_isfunction(L, 2)) {
    group = 2;
  } else {
    name = name_at(L, 2);
  }
  auto& ui = service(L);
  const host::Opened opened = ui.begin_element(type, name);
  // The group function runs only when the host reports the element as made, which is separate from
  // the drawn flag returned to the script.
  if (opened.made && lua_isfunction(L, group)) apply_props(L, group, group + 1, 0);
  lua_pushboolean(L, opened.drawn);
  return 1;
}

int end_ui(lua_State* L) {
  service(L).end_element();
  return 0;
}

// props(values..., props function)
int props(lua_State* L) {
  const int top = lua_gettop(L);
  // With no arguments the check falls on index 1, so the error names a real argument position.
  luaL_checktype(L, top > 0 ? top : 1, LUA_TFUNCTION);
  apply_props(L, top, 1, top - 1);
  return 0;
}

// props2(props function, values...)
int props2(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  // For (f, a, b) the values start at 2 and the count is 2.
  apply_props(L, 1, 2, lua_gettop(L) - 1);
  return 0;
}

int state(lua_State* L) {
  const host::ElementState s = service(L).state();
  // A new table per call; the 4 is only a size hint.
  lua_createtable(L, 0, 4);
  const int t = lua_gettop(L);
  if (!s.id.empty()) {
    lua::push(L, s.id);
    lua_setfield(L, t, "id");
  }
  set_button(L, t, "on_drag_begin", s.on_drag_begin);
  set_button(L, t, "on_drag_end", s.on_drag_end);
  set_button(L, t, "drag", s.drag);
  set_table_of(L, t, "drop_hover", s.drop_hover);
  set_table_of(L, t, "on_drop", s.on_drop);
  set_bool(L, t, "hover", s.hover);
  set_bool(L, t, "on_mouse_enter", s.on_mouse_enter);
  set_bool(L, t, "on_mouse_leave", s.on_mouse_leave);
  set_bool(L, t, "focus", s.focus);
  set_bool(L, t, "on_focus", s.on_focus);
  set_bool(L, t, "on_focus_lose", s.on_focus_lose);
  set_button(L, t, "press", s.press);
  set_button(L, t, "on_mouse_down", s.on_mouse_down);
  set_button(L, t, "on_click", s.on_click);
  set_button(L, t, "on_real_click", s.on_click);
  set_button(L, t, "on_double_click", s.on_double_click);
  set_text(L, t, "on_input", s.on_input);
  set_text(L, t, "input_text", s.input_text);
  set_range(L, t, "on_scroll", s.on_scroll);
  set_range(L, t, "scroll_range", s.scroll_range);
  return 1;
}

int data(lua_State* L) {
  // Gives nil when the current key is 0.
  push_data(L, service(L).current_element());
  return 1;
}

int view_state(lua_State* L) {
  const host::ViewState s = service(L).view_state();
  lua_createtable(L, 0, 4);
  const int t = lua_gettop(L);
  // Unlike in `state`, the drag fields here hold the data table of the element concerned and not a
  // button number.
  set_table_of(L, t, "on_drag_begin", s.on_drag_begin);
  set_table_of(L, t, "on_drag_end", s.on_drag_end);
  set_table_of(L, t, "drag", s.drag);
  set_table_of(L, t, "drop_hover", s.drop_hover);
  set_table_of(L, t, "on_drop", s.on_drop);
  set_bool(L, t, "hover", s.hover);
  set_bool(L, t, "focus", s.focus);
  set_button(L, t, "press", s.press);
  set_button(L, t, "on_mouse_down", s.on_mouse_down);
  set_button(L, t, "on_click", s.on_click);
  set_button(L, t, "on_double_click", s.on_double_click);
  return 1;
}

int view_data(lua_State* L) {
  push_data(L, service(L).current_view());
  return 1;
}

// ui_get_rect(id) -> x, y, width, height; nothing for a control the host
// does not have.
int ui_get_rect(lua_State* L) {
  const auto rect = service(L).rect(id_at(L, 1));
  if (!rect) return 0;
  lua_pushnumber(L, rect->x);
  lua_pushnumber(L, rect->y);
  lua_pushnumber(L, rect->width);
  lua_pushnumber(L, rect->height);
  return 4;
}

void set_operations(lua_State* L, bool older) {
  const luaL_Reg operations[] = {
      {"begin_view", lua::fn<begin_view>}, {"end_view", lua::fn<end_view>}, {"begin_ui", lua::fn<begin_ui>},
      {"end_ui", lua::fn<end_ui>},         {"props", lua::fn<props>},       {"state", lua::fn<state>},
      {"data", lua::fn<data>},             {"view_state", lua::fn<view_state>},
      {"view_data", lua::fn<view_data>},   {nullptr, nullptr},
  };
  lua::set_functions(L, operations);
  if (!older) {
    const luaL_Reg newer[] = {{"props2", lua::fn<props2>}, {"ui_get_rect", lua::fn<ui_get_rect>}, {nullptr, nullptr}};
    lua::set_functions(L, newer);
  }
  for (const char* type : {"panel", "label", "input"}) {
    const std::string suffix(type);
    lua_pushstring(L, type);
    // The closure takes the type text as its upvalue and replaces it on the stack, so the target
    // table is at -2 again.
    lua::push<begin_typed>(L, 1);
    lua_setfield(L, -2, ("begin_" + suffix).c_str());
    lua_pushstring(L, type);
    lua::push<end_typed>(L, 1);
    lua_setfield(L, -2, ("end_" + suffix).c_str());
    lua_pushstring(L, type);
    lua::push<simple_typed>(L, 1);
    lua_setfield(L, -2, ("simple_" + suffix).c_str());
  }
}

}  // namespace imgui
