// `appui_input` keeps the present text, a focused flag and a flag that is on
// while a write of `text` is shown. Its layers, bottom to top: the outlined
// field, a cover that hides all of the outline but its bottom line, the
// tip bubble's anchor, the placeholder and the host field.
#include "controls/input/input_binding.hpp"

#include <cstring>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::set_raw;

const char kHandle = 0;

using kit::prop_flag;

// Compares the exact bytes; a prop that is not a string counts as different, without being
// converted.
bool prop_is(lua_State* L, int self, const char* name, const char* text) {
  kit::push_prop(L, self, name);
  const bool same = lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), text) == 0;
  lua_pop(L, 1);
  return same;
}

// For plain state such as `focused` and `writing`, which no template node binds to; write_flag is
// for the flags that nodes show.
void set_flag(lua_State* L, int self, const char* field, bool on) {
  lua_pushboolean(L, on);
  set_raw(L, self, field);
}

void write_flag(lua_State* L, int self, const char* field, bool on) {
  lua_pushboolean(L, on);
  kit::write_change(L, self, field);
}

// Works out every colour and visibility flag again from the props and the `focused` flag, so
// callers must update those first. Without a `bind` table there is nowhere to write, and the call
// does nothing.
void set_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (push_raw(L, self, "bind") != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  const bool disabled = prop_flag(L, self, "disabled");
  select::push_theme(L, "background_color");
  kit::write_change(L, self, "fill_color");
  select::push_theme(L, "font_size_regular");
  kit::write_change(L, self, "font_size");
  select::push_theme(L, disabled ? "disabled_color" : "font_color_primary");
  kit::write_change(L, self, "text_color");
  select::push_theme(L, disabled ? "disabled_color" : "font_color_secondary");
  kit::write_change(L, self, "placeholder_color");
  const bool outline = !prop_is(L, self, "border", "disabled");
  const bool error = prop_is(L, self, "tip_type", "error");
  const bool info = prop_is(L, self, "tip_type", "info");
  const bool tipped = error || info;
  write_flag(L, self, "outline_show", outline);
  // The cover leaves just the bottom line, so it must go when a tip calls for the full outline.
  // With the border enabled, tip type `none` gives outline and cover but no tip, and `error` gives
  // outline and tip but no cover. With the border disabled, `info` shows the tip alone.
  write_flag(L, self, "cover_show", outline && !tipped);
  write_flag(L, self, "tip_show", tipped);
  // Without a tip the old tip colour stays in place, which does not show because tip_show is off.
  if (tipped) {
    select::push_theme(L, error ? "warning_color" : "background_color");
    kit::write_change(L, self, "tip_color");
  }
  // The order sets the priority: an error keeps the warning colour even while the input has focus,
  // and focus matters only when there is no tip.
  if (error) {
    select::push_theme(L, "warning_color");
  } else if (info || raw_flag(L, self, "focused")) {
    select::push_accent(L, self);
  } else {
    select::push_theme(L, "background_color");
  }
  kit::write_change(L, self, "outline_color");
}

// Shows `text` (at `text`) when it differs from the present one.
void show_text(lua_State* L, int self, int text) {
  // Both indices are made absolute because the pushes below would shift relative ones.
  self = lua_absindex(L, self);
  text = lua_absindex(L, text);
  push_raw(L, self, "present_text");
  // Raw equality without conversion, so the number 1 and the string "1" count as different texts.
  // A repeated text ends here and raises no on_change.
  const bool same = lua_rawequal(L, -1, text) != 0;
  lua_pop(L, 1);
  if (same) return;
  lua_pushvalue(L, text);
  // Stored before the field is written and the event raised, so a nested call with the same text
  // stops at the comparison above, and a commit from a handler sees the new text.
  set_raw(L, self, "present_text");
  lua_pushvalue(L, text);
  kit::write_bind(L, self, "field_text");
  // Nil and the empty string bring the placeholder back; a single space already counts as text and
  // hides it.
  const bool empty = lua_isnil(L, text) || (lua_type(L, text) == LUA_TSTRING && lua_rawlen(L, text) == 0);
  lua_pushboolean(L, empty);
  kit::write_bind(L, self, "placeholder_show");
  select::push_ui_payload(L, self);
  lua_pushvalue(L, text);
  lua_setfield(L, -2, "text");
  // False while text_setter is running, which lets an on_change handler tell a write of the prop
  // from typing.
  lua_pushboolean(L, !raw_flag(L, self, "writing"));
  lua_setfield(L, -2, "by_ui");
  select::raise(L, self, "on_change");
}

// on_input {ui, text = the present text, is_enter}.
void commit(lua_State* L, int self, bool is_enter) {
  select::push_ui_payload(L, self);
  push_raw(L, self, "present_text");
  lua_setfield(L, -2, "text");
  if (is_enter) {
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "is_enter");
  }
  select::raise(L, self, "on_input");
}

int text_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  // The flag must surround the whole call, because show_text reads it when it builds the on_change
  // payload.
  set_flag(L, self, "writing", true);
  show_text(L, self, 1);
  set_flag(L, self, "writing", false);
  return 0;
}

int colours_setter(lua_State* L) {
  set_theme(L, kit::setter_self());
  return 0;
}

int disabled_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_pushboolean(L, lua_toboolean(L, 1));
  kit::write_bind(L, self, "static");
  set_theme(L, self);
  return 0;
}

int multi_line_setter(lua_State* L) {
  const int self = kit::setter_self();
  const bool on = lua_toboolean(L, 1) != 0;
  lua_pushboolean(L, on);
  kit::write_bind(L, self, "multi_line");
  // The placeholder follows the place where typing starts: the first line of a multi-line field,
  // the middle of a single-line one.
  lua_pushstring(L, on ? "top" : "center");
  kit::write_bind(L, self, "placeholder_align");
  return 0;
}

// A tip type other than the three known ones keeps the previous one.
int tip_type_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 2);
  const char* kinds[] = {"none", "info", "error"};
  bool known = false;
  if (lua_type(L, 1) == LUA_TSTRING) {
    for (const char* kind : kinds) known = known || std::strcmp(lua_tostring(L, 1), kind) == 0;
  }
  if (!known) {
    if (lua_isnil(L, 2)) {
      lua_pushstring(L, "none");
    } else {
      lua_pushvalue(L, 2);
    }
    lua_replace(L, 1);
  }
  if (!lua_rawequal(L, 1, 2)) {
    lua_pushvalue(L, 1);  // the colours read the prop: store it first
    kit::set_prop(L, self, "tip_type");
    set_theme(L, self);
  }
  // Gives back the accepted value, which may not be the one passed in.
  lua_settop(L, 1);
  return 1;
}

int focus_setter(lua_State* L) {
  lua_settop(L, 1);
  kit::write_bind(L, kit::setter_self(), "focus");
  return 0;
}

int style_setter(lua_State* L) { return select::style_value(L, set_theme); }

// ---- handlers (upvalue 1: the input) ---------------------------------------

bool ignoring(lua_State* L) { return prop_flag(L, lua_upvalueindex(1), "disabled"); }

// Asks for focus through the prop; the `focused` flag itself changes only in gained and lost.
int pressed(lua_State* L) {
  if (ignoring(L)) return 0;
  lua_pushboolean(L, 1);
  kit::set_prop(L, lua_upvalueindex(1), "focus");
  return 0;
}

// Serves both the focus wrapper and the host field. Both update the flag and colours, but only the
// wrapper's instance raises on_focus, so the field's own report adds no second event.
template <bool Wrapper>
int gained(lua_State* L) {
  if (ignoring(L)) return 0;
  const int self = lua_upvalueindex(1);
  set_flag(L, self, "focused", true);
  set_theme(L, self);
  if (Wrapper) {
    select::push_ui_payload(L, self);
    select::raise(L, self, "on_focus");
  }
  return 0;
}

// The flag is cleared before set_theme, which picks the outline colour from it. Handlers then get
// on_input with the final text before on_focus_lose.
int lost(lua_State* L) {
  if (ignoring(L)) return 0;
  const int self = lua_upvalueindex(1);
  set_flag(L, self, "focused", false);
  set_theme(L, self);
  commit(L, self, false);
  select::push_ui_payload(L, self);
  select::raise(L, self, "on_focus_lose");
  return 0;
}

// The host field's (text, by_enter).
int field_input(lua_State* L) {
  if (ignoring(L)) return 0;
  const int self = lua_upvalueindex(1);
  lua_settop(L, 2);
  if (lua_toboolean(L, 2)) {
    commit(L, self, true);
  } else {
    show_text(L, self, 1);
  }
  return 0;
}

int theme_changed(lua_State* L) {
  set_theme(L, lua_upvalueindex(1));
  return 0;
}

// ---- methods -----------------------------------------------------------------

int set_text_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // A call without a text is padded with nil, which clears the input.
  lua_settop(L, 2);
  show_text(L, 1, 2);
  return 0;
}

// Takes no text: the second argument is the Enter flag, and the present text is what on_input
// reports.
int set_delay_text_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  commit(L, 1, lua_toboolean(L, 2) != 0);
  return 0;
}

int set_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_theme(L, 1);
  return 0;
}

void name_node(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_setfield(L, -2, "name");
}

void fill(lua_State* L) {
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
}

// Leaves the focus wrapper on the stack for define to store. Each child is built on top of it and
// attached by add_child, and the order of these blocks is the stacking order, so moving one
// changes what covers what.
void push_template(lua_State* L, int self) {
  kit::library_node(L, module_names::focus);
  kit::bind_props(L, {{"focus", "focus"}});
  select::set_handler(L, self, nullptr, "on_mouse_down", lua::fn<pressed>);
  select::set_handler(L, self, nullptr, "on_focus", lua::fn<gained<true>>);
  select::set_handler(L, self, nullptr, "on_focus_lose", lua::fn<lost>);

  kit::library_node(L, module_names::border);
  name_node(L, "input_fore_border");
  fill(L);
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "border_radius");
  lua_pushinteger(L, 1);
  lua_setfield(L, -2, "border_width");
  kit::bind_props(L, {{"color", "fill_color"}, {"border_color", "outline_color"}, {"show", "outline_show"}});
  kit::add_child(L);

  kit::library_node(L, module_names::border);
  name_node(L, "input_pre_border");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_text_in(L, "layout", "col_self", "start");
  // The margin of 1 equals the outline's border_width, so the cover stops just short of the bottom
  // line. Change the two together.
  select::set_sides(L, "margin", 0, 1, 0, 0);
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "border_radius");
  kit::bind_props(L, {{"color", "fill_color"}, {"show", "cover_show"}});
  kit::add_child(L);

  kit::library_node(L, module_names::tooltip);
  name_node(L, "input_tooltip");
  kit::set_in(L, "layout", "width", 30);
  kit::set_in(L, "layout", "height", 24);
  kit::set_text_in(L, "layout", "row_self", "start");
  kit::set_text_in(L, "layout", "col_self", "start");
  select::set_sides(L, "margin", 0, 0, 10, 10);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "auto");
  lua_pushstring(L, "start");
  lua_setfield(L, -2, "align");
  lua_pushstring(L, "left");
  lua_setfield(L, -2, "text_align");
  kit::bind_props(L, {{"tip", "tip"}, {"tip_show", "tip_show"}, {"tip_color", "tip_color"}});
  kit::add_child(L);

  kit::node(L, "label");
  name_node(L, "input_placeholder");
  select::set_static(L);
  fill(L);
  // The same margins as the host field below, so the placeholder sits where typed text will
  // appear.
  select::set_sides(L, "margin", 1, 1, 8, 8);
  kit::set_text_in(L, "font", "align", "left");
  kit::set_text_in(L, "font", "overflow", "ellipsis");
  kit::bind_to(L, "text", "placeholder");
  kit::bind_to(L, "show", "placeholder_show");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "placeholder_color");
  kit::bind_to(L, "font.vertical_align", "placeholder_align");
  kit::add_child(L);

  kit::node(L, "input");
  name_node(L, "input_field");
  fill(L);
  select::set_sides(L, "margin", 1, 1, 8, 8);
  // Bound to `field_text`, which show_text writes, so the field, the placeholder and the present
  // text change together.
  kit::bind_to(L, "text", "field_text");
  kit::bind_to(L, "focus", "focus");
  kit::bind_to(L, "click_select", "click_select");
  kit::bind_to(L, "static", "static");
  kit::bind_to(L, "multi_line", "multi_line");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "text_color");
  select::set_handler(L, self, "event", "on_input", lua::fn<field_input>);
  select::set_handler(L, self, "event", "on_focus", lua::fn<gained<false>>);
  select::set_handler(L, self, "event", "on_focus_lose", lua::fn<lost>);
  kit::add_child(L);
}

// Each add_prop takes the default value pushed just before it, so the two calls must stay paired;
// the finished props table is then on top for the final setfield.
int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 16);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "text", lua::fn<text_setter>);
  lua_pushboolean(L, 0);
  kit::add_prop(L, 1, props, "disabled", lua::fn<disabled_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "placeholder", lua::fn<kit::bind_setter>);
  lua_pushboolean(L, 0);
  kit::add_prop(L, 1, props, "multi_line", lua::fn<multi_line_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "tip", lua::fn<kit::bind_setter>);
  lua_pushstring(L, "none");
  kit::add_prop(L, 1, props, "tip_type", lua::fn<tip_type_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "focus", lua::fn<focus_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "click_select", lua::fn<kit::bind_setter>);
  for (const char* name : {"on_focus", "on_focus_lose", "on_input", "on_change"}) {
    basic::push_event_prop(L);
    lua_setfield(L, props, name);
  }
  lua_pushstring(L, "enabled");
  kit::add_prop(L, 1, props, "border", lua::fn<colours_setter>);
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

// The placeholder flag needs its first value here: with no text given, show_text finds nil equal
// to the absent present text and returns before writing it. The first colouring also happens here,
// and later theme changes arrive through theme_changed.
int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  kit::push_prop(L, 1, "text");
  const bool empty = lua_isnil(L, -1) || (lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) == 0);
  lua_pop(L, 1);
  lua_pushboolean(L, empty);
  kit::write_bind(L, 1, "placeholder_show");
  set_theme(L, 1);
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {"set_text", lua::fn<set_text_method>},
    {"set_delay_text", lua::fn<set_delay_text_method>},
    {"set_theme", lua::fn<set_theme_method>},
    {nullptr, nullptr},
};

}  // namespace

int open_input(lua_State* L) { return kit::open_on_basic(L, &kHandle, "appui_input", kOperations); }

}  // namespace controls
