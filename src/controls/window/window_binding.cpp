// The host's window control does the docking, moving and layering; this
// component frames it: a focus wrapper whose focus lights the border, a
// title bar (icon, title, drag handle) and the content area. While the
// window is movable its inner layers take no input, so presses reach the
// host window, which drags it.
#include "controls/window/window_binding.hpp"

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

// Only the address matters: open_window passes &kHandle to kit::open_on_basic, and the value is
// never read.
const char kHandle = 0;

// The list is walked twice: define makes a prop for each name and push_template a host handler for
// each. A name added here therefore gets both, under the same spelling.
constexpr const char* kHostEvents[] = {
    "on_virtual_window_dock",
    "on_virtual_window_release",
    "on_virtual_window_enter_foreground",
    "on_virtual_window_enter_background",
};

// Copies the current theme's `key` into `field` of the window. `self` is made absolute first,
// since the pushes below would shift a negative index; lua_remove then drops the theme table so
// that the value alone is on top for write_bind.
void write_theme_value(lua_State* L, int self, const char* key, const char* field) {
  self = lua_absindex(L, self);
  theme::push_current(L);
  lua_getfield(L, -1, key);
  lua_remove(L, -2);
  kit::write_bind(L, self, field);
}

// These fields are the ones the template binds for the title text, the strip and the frame's
// background. The border's colour is left out because it depends on focus, which
// change_border_color handles.
void set_theme(lua_State* L, int self) {
  write_theme_value(L, self, "font_size_regular", "font_size");
  write_theme_value(L, self, "font_color_primary", "font_color");
  write_theme_value(L, self, "dialog_title_bar_color", "dialog_title_bar_color");
  write_theme_value(L, self, "panel_color", "panel_color");
}

// Reads the raw `_focus` flag, so a caller must store the new state before calling.
void change_border_color(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (framework::raw_flag(L, self, "_focus")) {
    write_theme_value(L, self, "color_regular_2", "selected_color");
  } else {
    // Alpha 0 hides the border by colour alone; the template's border_width of 1 stays as it is.
    lua_pushliteral(L, "rgba(0,0,0,0)");
    kit::write_bind(L, self, "selected_color");
  }
}

int set_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_theme(L, 1);
  return 0;
}

int change_border_color_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  change_border_color(L, 1);
  return 0;
}

// Upvalue 1 is the window. set_theme may be given this pseudo-index directly, since lua_absindex
// returns pseudo-indices unchanged.
int theme_changed(lua_State* L) {
  set_theme(L, lua_upvalueindex(1));
  return 0;
}

// The focus wrapper's events. Upvalue: the window.
template <bool kFocused>
int focus_changed(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_pushboolean(L, kFocused);
  framework::set_raw(L, self, "_focus");
  change_border_color(L, self);
  return 0;
}

// A host window event: the prop of the event's name, read now, gets every
// argument the event carries. Upvalues: the window, the event's name.
int host_event(lua_State* L) {
  // Counted before the prop is pushed, or the function itself would be taken for an argument.
  const int args = lua_gettop(L);
  kit::push_prop(L, lua_upvalueindex(1), lua_tostring(L, lua_upvalueindex(2)));
  // A prop that holds no function lets the event pass without effect.
  if (!lua_isfunction(L, -1)) return 0;
  // Moves the function below its arguments: with two of them, a, b, f becomes f, a, b, as lua_call
  // expects.
  lua_insert(L, 1);
  lua_call(L, args, 0);
  return 0;
}

// fixed: passed to the host window; `static` is its opposite.
int fixed_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  // Lua truth decides, so nil counts as false. Setting true writes fixed = true and static =
  // false; setting nil or false writes fixed = false and static = true, which the inner layers
  // pick up through their binding.
  const bool fixed = lua_toboolean(L, 1) != 0;
  lua_pushboolean(L, fixed);
  kit::write_bind(L, self, "fixed");
  lua_pushboolean(L, !fixed);
  kit::write_bind(L, self, "static");
  return 0;
}

// Sets a boolean on the table at the top of the stack, which is at -2 once the value is pushed.
void flag(lua_State* L, const char* key, bool on) {
  lua_pushboolean(L, on);
  lua_setfield(L, -2, key);
}

void fill(lua_State* L) {
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
}



// Leaves the finished bar on top of the stack for the caller to attach. Nodes are built from the
// outside in: each is pushed above its parent, and add_child later joins the top node to the one
// below, so pushes and add_child calls must stay paired.
void push_title_bar(lua_State* L) {
  kit::node(L, "panel");  // the bar
  lua_pushliteral(L, "window_title_bar");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", 31);
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_text_in(L, "layout", "row_content", "end");
  kit::bind_to(L, "show", "show_title");
  kit::bind_to(L, "static", "static");

  kit::library_node(L, module_names::round_corner);  // the coloured strip
  lua_pushliteral(L, "window_title_strip");
  lua_setfield(L, -2, "name");
  fill(L);
  lua_createtable(L, 0, 4);
  // Only the first entry names std::pair: it fixes the list's element type, and the other braces
  // convert to it.
  for (const auto& [side, radius] : {std::pair{"top", 6}, {"left", 6}, {"right", 6}, {"bottom", 0}}) {
    lua_pushinteger(L, radius);
    lua_setfield(L, -2, side);
  }
  lua_setfield(L, -2, "radius");
  // The strip has its own switch: show_title_icon_text governs the strip with the row inside it,
  // while show_title governs the whole bar, drag handle included.
  kit::bind_props(L, {{"color", "dialog_title_bar_color"}, {"show", "show_title_icon_text"}, {"static", "static"}});

  kit::node(L, "panel");  // the text row, which always takes input
  lua_pushliteral(L, "window_title_row");
  lua_setfield(L, -2, "name");
  fill(L);
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_text_in(L, "layout", "row_content", "start");
  kit::set_in(L, "layout", "margin", 0);
  // Replaces the margin number just set with a table holding right = 40, which covers the 30-wide
  // drag handle and 10 more. The layout table must be popped afterwards, so that the row is on top
  // again for flag.
  lua_getfield(L, -1, "layout");
  lua_createtable(L, 0, 1);
  lua_pushinteger(L, 40);
  lua_setfield(L, -2, "right");
  lua_setfield(L, -2, "margin");
  lua_pop(L, 1);
  flag(L, "static", false);
  kit::library_node(L, module_names::icon_text);
  lua_pushliteral(L, "window_title");
  lua_setfield(L, -2, "name");
  kit::bind_props(L, {{"text", "title_name"}, {"icon", "title_icon"}, {"text_color", "font_color"},
                 {"text_size", "font_size"}});
  kit::add_child(L);
  kit::add_child(L);  // the row into the strip
  kit::add_child(L);  // the strip into the bar

  kit::node(L, "panel");  // the drag handle
  lua_pushliteral(L, "window_bar_end");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", 30);
  kit::set_in(L, "layout", "height", 20);
  kit::bind_to(L, "static", "static");
  kit::library_node(L, module_names::icon);
  lua_pushliteral(L, "drag_icon");
  lua_setfield(L, -2, "icon");
  lua_pushliteral(L, "mini");
  lua_setfield(L, -2, "size");
  kit::add_child(L);
  kit::add_child(L);
}

// `self` has to be an absolute index, because it is used again while nodes pile up on the stack;
// define passes 1. The host window node is left on top for define to store.
void push_template(lua_State* L, int self) {
  kit::node(L, "window");  // the host window
  // Each of these host fields follows the window's prop of the same name.
  for (const char* field :
       {"dock_target", "dock_type", "dock_width", "dock_height", "fixed", "title_name", "title_icon"}) {
    kit::bind_to(L, field, field);
  }
  kit::set_in(L, "layout", "padding", 2);
  lua_createtable(L, 0, 4);
  for (const char* event : kHostEvents) {
    // host_event reads its upvalues by position, so the window must be pushed before the name.
    lua_pushvalue(L, self);
    lua_pushstring(L, event);
    lua::push<host_event>(L, 2);
    lua_setfield(L, -2, event);
  }
  lua_setfield(L, -2, "event");

  kit::library_node(L, module_names::focus);
  lua_pushliteral(L, "window_focus");
  lua_setfield(L, -2, "name");
  fill(L);
  kit::bind_props(L, {{"static", "static"}});
  // Both closures carry the window as upvalue 1, which is how focus_changed finds the table whose
  // `_focus` it sets.
  lua_pushvalue(L, self);
  lua::push<focus_changed<true>>(L, 1);
  lua_setfield(L, -2, "on_focus");
  lua_pushvalue(L, self);
  lua::push<focus_changed<false>>(L, 1);
  lua_setfield(L, -2, "on_focus_lose");

  kit::library_node(L, module_names::border);  // the frame
  lua_pushliteral(L, "window_frame");
  lua_setfield(L, -2, "name");
  fill(L);
  kit::set_in(L, "layout", "margin", 1);
  lua_pushinteger(L, 1);
  lua_setfield(L, -2, "border_width");
  lua_pushinteger(L, 6);
  lua_setfield(L, -2, "border_radius");
  kit::bind_props(L, {{"border_color", "selected_color"}, {"color", "panel_color"}, {"static", "static"}});

  kit::node(L, "panel");  // the column
  fill(L);
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_text_in(L, "layout", "col_content", "start");
  kit::bind_to(L, "static", "static");
  push_title_bar(L);
  kit::add_child(L);

  kit::node(L, "panel");  // the content area
  lua_pushliteral(L, "window_content");
  lua_setfield(L, -2, "name");
  fill(L);
  // A constant, not a binding to `static` as on the layers around it, so the content area's value
  // does not change with `fixed`.
  flag(L, "static", false);
  kit::place_children(L, self, true);
  kit::add_child(L);  // the content into the column
  kit::add_child(L);  // the column into the frame
  kit::add_child(L);  // the frame into the focus wrapper
  kit::add_child(L);  // the wrapper into the window
}

// Stores two fields on the type table, `props` and then `template`. The settop keeps that table at
// index 1, on which all the calls below rely.
int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // Room for 13 props: four for docking, `fixed`, two for the title, two for visibility and four
  // events. It is a size hint, so a further prop would still fit.
  lua_createtable(L, 0, 13);
  const int props = lua_gettop(L);
  for (const char* name : {"dock_target", "dock_type", "dock_width", "dock_height"}) {
    lua_pushnil(L);
    kit::add_prop(L, 1, props, name, lua::fn<kit::bind_setter>);
  }
  // `fixed` needs its own setter because one assignment has to write two fields; the other value
  // props use the plain bind_setter.
  lua_pushboolean(L, 0);
  kit::add_prop(L, 1, props, "fixed", lua::fn<fixed_setter>);
  lua_pushstring(L, "这是标题栏啊啊啊");
  kit::add_prop(L, 1, props, "title_name", lua::fn<kit::bind_setter>);
  lua_pushliteral(L, "edit");
  kit::add_prop(L, 1, props, "title_icon", lua::fn<kit::bind_setter>);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "show_title", lua::fn<kit::bind_setter>);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "show_title_icon_text", lua::fn<kit::bind_setter>);
  for (const char* event : kHostEvents) {
    basic::push_event_prop(L);
    lua_setfield(L, props, event);
  }
  // setfield takes the value on top, so add_prop and the event loop must have consumed all they
  // were given, leaving the props table there.
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

// Writes the theme's values once at the start, then registers theme_changed so that later theme
// changes write them again.
int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  set_theme(L, 1);
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  return 0;
}

// The null pair ends the list.
const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {"set_theme", lua::fn<set_theme_method>},
    {"change_border_color", lua::fn<change_border_color_method>},
    {nullptr, nullptr},
};

}  // namespace

int open_window(lua_State* L) { return kit::open_on_basic(L, &kHandle, "window", kOperations); }

}  // namespace controls
