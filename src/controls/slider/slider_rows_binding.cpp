/*
 * Declares two row components that wrap the slider and feed it through bind fields. Their setters
 * copy a given prop into the row's bind, and the slider node inside the template names those same
 * fields in its own bind record. The label row puts slider_changed between the slider and the
 * script's on_change, so that the text is refreshed before the script hears of the change. The
 * icon row hands on_change straight to the slider.
 */
#include "controls/slider/slider_rows_binding.hpp"

#include <cstdio>
#include <string_view>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

// The addresses of these two serve as keys for the kept type handles, so they must stay separate
// objects although their values are equal.
const char kLabelHandle = 0;
const char kIconHandle = 0;

constexpr const char* kPassed[] = {"range", "step", "enable", "style", "value"};

// The slider takes its range before its step, and both before its value,
// which it clamps and snaps by them.
double passing_order(const char* name) {
  // The numbers become prop priorities. If the value came first, 7 meant for a range of 0 to 10
  // would meet the slider's default range of 0 to 1 and be clamped to 1.
  const std::string_view prop(name);
  if (prop == "range") return -2;
  if (prop == "step") return -1;
  if (prop == "value") return 1;
  return 0;
}

// A prop passed to the slider: a given value goes to the bind field of the
// prop's name; none leaves the slider's own default.
int passed_setter(lua_State* L) {
  lua_settop(L, 1);
  if (lua_isnil(L, 1)) return 0;
  kit::write_bind(L, kit::setter_self(), lua_tostring(L, kit::setter_name()));
  return 0;
}

// Formats 3 as "3.00". snprintf cuts a number too long for the buffer instead of writing past it.
void push_two_decimals(lua_State* L, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  lua_pushstring(L, text);
}

int label_value_setter(lua_State* L) {
  lua_settop(L, 1);
  if (lua_isnil(L, 1)) return 0;
  const int self = kit::setter_self();
  lua_pushvalue(L, 1);
  kit::write_bind(L, self, "value");
  // The slider gets whatever was given, but the text is rewritten for a real number only; a
  // numeric string leaves it as it was.
  if (lua_type(L, 1) == LUA_TNUMBER) {
    push_two_decimals(L, lua_tonumber(L, 1));
    kit::write_bind(L, self, "show_value");
  }
  return 0;
}

// v from 0 up to 1: the label's weight v / (1 - v); anything else is ignored.
int grow_setter(lua_State* L) {
  lua_settop(L, 1);
  if (lua_type(L, 1) != LUA_TNUMBER) return 0;
  const double v = lua_tonumber(L, 1);
  // The negated test also turns NaN away, and 1 is excluded because it would divide by zero. Since
  // the slider's own weight is 1, v is the label's share of the two: 0.25 gives a weight of 1/3,
  // and 1/3 out of 4/3 is 0.25 again.
  if (!(v >= 0 && v < 1)) return 0;
  lua_pushnumber(L, v / (1 - v));
  kit::write_bind(L, kit::setter_self(), "text_grow_width");
  return 0;
}

int align_setter(lua_State* L) {
  lua_settop(L, 3);
  // Slot 3 holds the prop's default, so nil puts the alignment back to "right".
  lua_pushvalue(L, lua_isnil(L, 1) ? 3 : 1);
  kit::write_bind(L, kit::setter_self(), "text_align_inner");
  return 0;
}

// The slider's change. Upvalue: the label slider.
int slider_changed(lua_State* L) {
  lua_settop(L, 1);
  const int self = lua_upvalueindex(1);
  // The text is updated first, so it is current when the handler runs. The handler is read from
  // the props at each change, which lets a script replace it later.
  push_two_decimals(L, lua_tonumber(L, 1));
  kit::write_bind(L, self, "show_value");
  kit::push_prop(L, self, "on_change");
  if (!lua_isfunction(L, -1)) return 0;
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  return 0;
}

// Pushes a slider node whose bind record maps each passed prop to the row's field of the same
// name. The field for on_change is the caller's choice: the label row names its own closure there,
// the icon row the script's handler.
void push_slider(lua_State* L, const char* on_change_field) {
  host::ScriptState::of(L).load_module(L, module_names::slider);
  kit::component_node(L, -1);
  lua_remove(L, -2);
  lua_pushliteral(L, "slider");
  lua_setfield(L, -2, "name");
  lua_createtable(L, 0, 6);
  for (const char* name : kPassed) {
    lua_pushstring(L, name);
    lua_setfield(L, -2, name);
  }
  lua_pushstring(L, on_change_field);
  lua_setfield(L, -2, "on_change");
  lua_setfield(L, -2, "bind");
}

void push_row(lua_State* L) {
  kit::node(L, "panel");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_text_in(L, "layout", "direction", "row");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
}

void set_margin(lua_State* L, const char* side, double value) {
  // Writing 0 first makes the layout record when the node has none, so that the lookup below finds
  // a table. The 0 is then replaced by the record of sides.
  kit::set_in(L, "layout", "margin", 0);
  lua_getfield(L, -1, "layout");
  lua_createtable(L, 0, 1);
  lua_pushnumber(L, value);
  lua_setfield(L, -2, side);
  if (side[0] == 'l') {  // the icon row's slider: both sides
    lua_pushnumber(L, value);
    lua_setfield(L, -2, "right");
  }
  lua_setfield(L, -2, "margin");
  lua_pop(L, 1);
}

int label_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 9);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "value", lua::fn<label_value_setter>, passing_order("value"));
  for (const char* name : {"range", "step", "enable", "style"}) {
    lua_pushnil(L);
    kit::add_prop(L, 1, props, name, lua::fn<passed_setter>, passing_order(name));
  }
  lua_pushnil(L);
  // Needs no setter, because slider_changed reads the handler from the props itself.
  kit::add_prop(L, 1, props, "on_change", nullptr);
  lua_pushinteger(L, -1);
  kit::add_prop(L, 1, props, "text_width", lua::fn<kit::bind_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "text_grow_width", lua::fn<grow_setter>);
  lua_pushliteral(L, "right");
  kit::add_prop(L, 1, props, "text_align", lua::fn<align_setter>);
  lua_setfield(L, 1, "props");

  push_row(L);
  push_slider(L, "on_slider_change");
  kit::add_child(L);
  kit::node(L, "label");
  lua_pushliteral(L, "slider_label");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "margin", 0);
  lua_getfield(L, -1, "layout");
  lua_createtable(L, 0, 1);
  lua_pushinteger(L, 10);
  lua_setfield(L, -2, "left");
  lua_setfield(L, -2, "margin");
  lua_pop(L, 1);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::bind_to(L, "text", "show_value");
  kit::bind_to(L, "layout.width", "text_width");
  kit::bind_to(L, "layout.grow_width", "text_grow_width");
  kit::bind_to(L, "font.align", "text_align_inner");
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

int label_init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushvalue(L, 1);
  lua::push<slider_changed>(L, 1);
  kit::write_bind(L, 1, "on_slider_change");
  // Gives the label a text before the first change; a row without a value shows "0.00", as
  // lua_tonumber reads nil as 0.
  kit::push_prop(L, 1, "value");
  push_two_decimals(L, lua_tonumber(L, -1));
  kit::write_bind(L, 1, "show_value");
  return 0;
}

const luaL_Reg kLabelOperations[] = {
    {"define", lua::fn<label_define>},
    {"init", lua::fn<label_init>},
    {nullptr, nullptr},
};

void push_mini_icon(lua_State* L, const char* field) {
  host::ScriptState::of(L).load_module(L, module_names::icon);
  kit::component_node(L, -1);
  lua_remove(L, -2);
  lua_pushstring(L, field);
  lua_setfield(L, -2, "name");
  lua_pushliteral(L, "mini");
  lua_setfield(L, -2, "size");
  lua_createtable(L, 0, 1);
  lua_pushstring(L, field);
  lua_setfield(L, -2, "icon");
  lua_setfield(L, -2, "bind");
}

int icon_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 8);
  const int props = lua_gettop(L);
  for (const char* name : {"left_icon", "right_icon"}) {
    lua_pushliteral(L, "");
    kit::add_prop(L, 1, props, name, lua::fn<kit::bind_setter>);
  }
  for (const char* name : kPassed) {
    lua_pushnil(L);
    kit::add_prop(L, 1, props, name, lua::fn<passed_setter>, passing_order(name));
  }
  lua_pushnil(L);
  // Goes through the bind like the other passed props, since this row has no text to refresh on a
  // change.
  kit::add_prop(L, 1, props, "on_change", lua::fn<passed_setter>);
  lua_setfield(L, 1, "props");

  push_row(L);
  push_mini_icon(L, "left_icon");
  kit::add_child(L);
  push_slider(L, "on_change");
  set_margin(L, "left", 10);
  kit::add_child(L);
  push_mini_icon(L, "right_icon");
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kIconOperations[] = {
    {"define", lua::fn<icon_define>},
    {nullptr, nullptr},
};

int open_row(lua_State* L, const void* key, const char* name, const luaL_Reg* operations) {
  if (framework::push_kept(L, key)) return 1;
  host::ScriptState::of(L).load_module(L, module_names::basic);
  kit::declare(L, name, lua_gettop(L), operations);
  lua_remove(L, -2);
  framework::keep(L, key);
  return 1;
}

}  // namespace

int open_label_slider(lua_State* L) {
  return open_row(L, &kLabelHandle, "appui_label_slider", kLabelOperations);
}

int open_icon_slider(lua_State* L) { return open_row(L, &kIconHandle, "appui_icon_slider", kIconOperations); }

}  // namespace controls
