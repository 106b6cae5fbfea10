// A head line (arrow, title, optional tail icon) over a body that holds the
// section's first child and shows only while the section is open. A click
// on the arrow or a double click on the head toggles it.
#include "controls/collapse/collapse_binding.hpp"

#include <initializer_list>
#include <utility>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/theme/theme_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

using framework::push_raw;

const char kHandle = 0;

void write_theme_value(lua_State* L, int self, const char* key, const char* field) {
  // Made absolute first, because the theme pushed next would shift a relative index.
  self = lua_absindex(L, self);
  theme::push_current(L);
  lua_getfield(L, -1, key);
  // Takes the theme out from under its value, so that write_change uses up the value and leaves
  // the stack as it was.
  lua_remove(L, -2);
  kit::write_change(L, self, field);
}

void set_theme(lua_State* L, int self) {
  write_theme_value(L, self, "icon_color_secondary", "icon_color");
  write_theme_value(L, self, "font_size_regular", "font_size");
  write_theme_value(L, self, "font_color_primary", "font_color");
  write_theme_value(L, self, "font_line_height_regular", "line_height");
}

int set_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_theme(L, 1);
  return 0;
}

int theme_changed(lua_State* L) {
  set_theme(L, lua_upvalueindex(1));
  return 0;
}

// open = not open. Upvalue: the section.
int toggle(lua_State* L) {
  const int self = lua_upvalueindex(1);
  kit::push_prop(L, self, "open");
  const bool open = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  // Goes through the prop rather than the bind fields, so open_setter does the rest: the event,
  // the arrow's angle and the body's visibility. A missing `open` counts as closed and becomes
  // true.
  lua_pushboolean(L, !open);
  kit::set_prop(L, self, "open");
  return 0;
}

int arrow_enter(lua_State* L) {
  const int self = lua_upvalueindex(1);
  theme::push_current(L);
  kit::push_prop(L, self, "style");
  // Looks up the theme's colour under the key held in `style`. The result replaces the key, and
  // the theme below it is then removed, which leaves the colour alone for write_change.
  lua_gettable(L, -2);
  lua_remove(L, -2);
  kit::write_change(L, self, "icon_color");
  return 0;
}

int arrow_leave(lua_State* L) {
  write_theme_value(L, lua_upvalueindex(1), "icon_color_secondary", "icon_color");
  return 0;
}

// The tail icon's click (button, x, y). Upvalue: the section.
int tail_click(lua_State* L) {
  // Keeps only the mouse button; the payload carries it as `mouse`, without the position.
  lua_settop(L, 1);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "mouse");
  basic::raise_event(L, lua_upvalueindex(1), "on_tail_icon_click", true);
  return 0;
}

// (value, previous)
int open_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 2);
  const bool open = lua_toboolean(L, 1) != 0;
  // Compares truth values, not the values themselves: going from true to 1 raises nothing, while
  // going from true to nil does. With no previous value the event is raised in any case, so the
  // first write reports too.
  if (lua_isnil(L, 2) || (lua_toboolean(L, 2) != 0) != open) {
    lua_createtable(L, 0, 2);
    push_raw(L, self, "ui");
    lua_setfield(L, -2, "ui");
    lua_pushboolean(L, open);
    lua_setfield(L, -2, "open");
    // Raised before the two bind fields below are written, so during the callback the arrow and
    // the body still show the earlier state.
    basic::raise_event(L, self, "on_toggle", true);
  }
  // The arrow image is unturned for an open section and turned by -90 for a closed one.
  lua_pushinteger(L, open ? 0 : -90);
  kit::write_bind(L, self, "icon_rotate");
  lua_pushboolean(L, open);
  kit::write_bind(L, self, "body_show");
  return 0;
}

// style: false or no value keeps the previous key. (value, previous, default)
int style_setter(lua_State* L) {
  lua_settop(L, 3);
  // Returning nothing accepts the new key; the other path returns the previous key, or the default
  // when there was none. No recolouring follows, because only arrow_enter reads the key, at the
  // next hover.
  if (lua_toboolean(L, 1)) return 0;
  lua_pushvalue(L, lua_isnil(L, 2) ? 3 : 2);
  return 1;
}

// No value gives the default, written to the bind field of the prop's name.
int defaulted_setter(lua_State* L) {
  lua_settop(L, 3);
  // Only nil brings in the default; false is kept as a value.
  if (lua_isnil(L, 1)) lua_pushvalue(L, 3);
  else lua_pushvalue(L, 1);
  // Two copies are needed: write_bind uses up one, and the other is returned as the prop's value.
  lua_pushvalue(L, -1);
  kit::write_bind(L, kit::setter_self(), lua_tostring(L, kit::setter_name()));
  return 1;
}

void closure_event(lua_State* L, int self, const char* event, lua_CFunction f) {
  const int node = lua_gettop(L);
  // Reuses the node's event record if there is one, so the second and third handlers of the arrow
  // area join the first instead of replacing it. The node must be on top at the call, and it is on
  // top again at the end.
  if (lua_getfield(L, node, "event") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, node, "event");
  }
  // `self` has to be an absolute index here, since the event record already lies above the node.
  lua_pushvalue(L, self);
  lua_pushcclosure(L, f, 1);
  lua_setfield(L, -2, event);
  lua_pop(L, 1);
}

void set_margin(lua_State* L, std::initializer_list<std::pair<const char*, double>> sides) {
  kit::set_in(L, "layout", "margin", 0);  // makes the layout record
  // Replaces the placeholder margin with a table that holds only the sides given; {top 12, bottom
  // 12} leaves left and right out.
  lua_createtable(L, 0, 4);
  for (const auto& [side, value] : sides) {
    lua_pushnumber(L, value);
    lua_setfield(L, -2, side);
  }
  lua_getfield(L, -2, "layout");
  // Swaps the two, from node, margin, layout to node, layout, margin, because lua_setfield takes
  // its value from the top.
  lua_insert(L, -2);
  lua_setfield(L, -2, "margin");
  lua_pop(L, 1);
}

void flag(lua_State* L, const char* key, bool on) {
  lua_pushboolean(L, on);
  lua_setfield(L, -2, key);
}

void push_template(lua_State* L, int self) {
  kit::node(L, "panel");  // the section
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_text_in(L, "layout", "col_content", "start");
  flag(L, "static", true);

  kit::node(L, "panel");  // the head
  lua_pushstring(L, "collapse_head");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", 20);
  kit::set_text_in(L, "layout", "direction", "row");
  set_margin(L, {{"top", 12}, {"bottom", 12}});
  flag(L, "static", false);
  // The head and the arrow area share one toggle: a double click here does what a single click on
  // the arrow does.
  closure_event(L, self, "on_double_click", lua::fn<toggle>);

  kit::node(L, "panel");  // the arrow area
  lua_pushstring(L, "collapse_icon");
  lua_setfield(L, -2, "name");
  // The width is the arrow's 10 plus its margins of 6 and 3, so a change to one of these numbers
  // needs the others changed too.
  kit::set_in(L, "layout", "width", 19);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_text_in(L, "layout", "row_content", "start");
  // The area lies inside the head, which has a toggle of its own. Two quick clicks on the arrow
  // already toggle twice, and a further toggle by the head would leave the section in the other
  // state.
  flag(L, "swallow_event", true);
  flag(L, "static", false);
  closure_event(L, self, "on_click", lua::fn<toggle>);
  closure_event(L, self, "on_mouse_enter", lua::fn<arrow_enter>);
  closure_event(L, self, "on_mouse_leave", lua::fn<arrow_leave>);
  kit::node(L, "panel");  // the arrow
  lua_pushstring(L, "collapse_icon");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", 10);
  kit::set_in(L, "layout", "height", 5);
  set_margin(L, {{"left", 6}, {"right", 3}});
  lua_pushstring(L, "image/下拉三角.png");
  lua_setfield(L, -2, "image");
  flag(L, "static", true);
  kit::bind_to(L, "color", "icon_color");
  kit::bind_to(L, "rotate", "icon_rotate");
  kit::add_child(L);
  kit::add_child(L);

  kit::node(L, "label");  // the title
  lua_pushstring(L, "collapse_text");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_text_in(L, "font", "align", "left");
  kit::set_text_in(L, "font", "overflow", "ellipsis");
  flag(L, "static", true);
  kit::bind_to(L, "layout.height", "line_height");
  // The field is `text` although the prop is called `title`; define gives that prop a setter that
  // writes here.
  kit::bind_to(L, "text", "text");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "font_color");
  kit::add_child(L);

  host::ScriptState::of(L).load_module(L, module_names::icon);
  kit::component_node(L, -1);  // the tail icon
  // The module was needed only to build the node, and it must go so that the calls below find the
  // node at -1.
  lua_remove(L, -2);
  lua_pushstring(L, "tail_icon");
  lua_setfield(L, -2, "name");
  lua_pushstring(L, "mini");
  lua_setfield(L, -2, "size");
  set_margin(L, {{"left", 3}, {"right", 3}});
  flag(L, "swallow_event", true);
  flag(L, "static", false);
  // Links the icon component's props to the section's bind fields. The field names equal the
  // section's prop names, because those props' setters write to the field of their own name.
  lua_createtable(L, 0, 4);
  for (const auto& [prop, field] : {std::pair{"icon", "tail_icon"}, {"show", "tail_icon_show"},
                                    {"color", "tail_icon_color"},
                                    {"color_secondary", "tail_icon_color_secondary"}}) {
    lua_pushstring(L, field);
    lua_setfield(L, -2, prop);
  }
  lua_setfield(L, -2, "bind");
  closure_event(L, self, "on_click", lua::fn<tail_click>);
  kit::add_child(L);
  kit::add_child(L);  // the head into the section

  kit::node(L, "panel");  // the body: the first child only
  lua_pushstring(L, "toggle_panel_body");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  flag(L, "clip", true);
  flag(L, "static", true);
  // Written by open_setter, so closing the section hides the body without touching the child in
  // it.
  kit::bind_to(L, "show", "body_show");
  kit::place_children(L, self, true);
  kit::add_child(L);
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 9);
  const int props = lua_gettop(L);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "open", lua::fn<open_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "title", lua::fn<kit::bind_setter>);
  // Replaces the setter that add_prop has just made. The new closure holds the class and the name
  // "text" as its upvalues, so a title lands in the `text` field that the label reads, not in one
  // called `title`.
  lua_getfield(L, props, "title");
  lua_pushvalue(L, 1);
  lua_pushstring(L, "text");
  lua::push<kit::bind_setter>(L, 2);
  lua_setfield(L, -2, "setter");
  lua_pop(L, 1);
  for (const char* name : {"on_toggle", "on_tail_icon_click"}) {
    basic::push_event_prop(L);
    lua_setfield(L, props, name);
  }
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_pushstring(L, "invisible");
  kit::add_prop(L, 1, props, "tail_icon", lua::fn<defaulted_setter>);
  lua_pushboolean(L, 0);
  kit::add_prop(L, 1, props, "tail_icon_show", lua::fn<kit::bind_setter>);
  // The theme stays on the stack for both lookups, as each add_prop uses up only the colour above
  // it. These defaults are the theme's colours at the time define runs.
  theme::push_current(L);
  lua_getfield(L, -1, "icon_color_primary");
  kit::add_prop(L, 1, props, "tail_icon_color", lua::fn<defaulted_setter>);
  lua_getfield(L, -1, "icon_color_secondary");
  kit::add_prop(L, 1, props, "tail_icon_color_secondary", lua::fn<defaulted_setter>);
  // Drops the theme so that the props table is on top again for the next line.
  lua_pop(L, 1);
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // Fills the colour and font fields once by hand, since the callback registered next is there for
  // later theme changes.
  set_theme(L, 1);
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {"set_theme", lua::fn<set_theme_method>},
    {nullptr, nullptr},
};

}  // namespace

int open_collapse(lua_State* L) { return kit::open_on_basic(L, &kHandle, "appui_collapse", kOperations); }

}  // namespace controls
