// The menu bar: a row of buttons, at most one open at a time; once one is
// open, the pointer moving along the bar opens the entry under it, and a
// focus loss with the pointer over no entry closes it. Each button's panel
// is a layer of its own at the top level of the control tree, hung from
// the button's lower-left corner with a fresh z-index per showing.
#include "controls/menu/menu_binding.hpp"

#include "controls/basic/basic_binding.hpp"
#include "controls/menu/menu_kit.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::menu {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::raw_integer;
using framework::set_raw;
using framework::set_raw_integer;

// Implements the menu bar and its button, and declares and fills all five menu types. Setting the
// bar's data writes one row of bind fields per entry; a row's b_open drives its button's `open`
// prop, whose setter shows or hides the button's layer. A choice travels back from the layer's
// panel through the button's on_click and the row handler to the bar's on_click, one timer step
// later. The bar keeps open_index and hover_index, where 0 means none, and the button keeps its
// pointer and focus flags. These chars serve as registry keys by address.
const char kBar = 0, kItem = 0, kWidth = 0, kPanel = 0, kButton = 0, kSet = 0;

void set_flag(lua_State* L, int self, const char* field, bool on) {
  lua_pushboolean(L, on);
  set_raw(L, self, field);
}

// Pushes {ui = control of `self`, item = record.item, text = record.text}.
void push_choice(lua_State* L, int self, int record) {
  // Made absolute before the payload is pushed, which would shift a relative index. An upvalue
  // index, as forward_click passes, stays as it is.
  record = lua_absindex(L, record);
  select::push_ui_payload(L, self);
  // The payload is already on the stack, so a record that is no table still yields {ui}.
  if (!lua_istable(L, record)) return;
  lua_getfield(L, record, "item");
  lua_setfield(L, -2, "item");
  lua_getfield(L, record, "text");
  lua_setfield(L, -2, "text");
}

// ---- the button --------------------------------------------------------------------

bool has_sub_menu(lua_State* L, int self) {
  // The sub entries are the array part of `data`. A table with nothing but named fields such as
  // `text` has length 0 and counts as having no sub menu.
  kit::push_prop(L, self, "data");
  const bool yes = lua_istable(L, -1) && lua_rawlen(L, -1) > 0;
  lua_pop(L, 1);
  return yes;
}

// Press wins over hover. Hover alone gives the primary font colour on the panel colour, press
// gives the secondary colour on the panel colour, and neither gives the secondary colour on a
// transparent ground. An open button with a sub menu counts as pressed.
void button_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const bool pressed = raw_flag(L, self, "press") || (kit::prop_flag(L, self, "open") && has_sub_menu(L, self));
  const bool hovered = raw_flag(L, self, "hover");
  select::push_theme(L, !pressed && hovered ? "font_color_primary" : "font_color_secondary");
  kit::write_change(L, self, "text_color");
  if (pressed || hovered) {
    select::push_theme(L, "panel_color");
  } else {
    lua_pushstring(L, "rgba(0,0,0,0)");
  }
  kit::write_change(L, self, "background");
  select::push_theme(L, "font_size_regular");
  kit::write_change(L, self, "font_size");
}

// Upvalue: the button.
int focus_check_due(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // The check runs from a timer, so the control may have gone in the meantime.
  if (!kit::has_control(L, self)) return 0;
  // The button and its panel count as one focus area. When focus moves from one to the other, the
  // two flags are compared only after both events have come in, the result is unchanged and no
  // event is raised.
  const bool focused = raw_flag(L, self, "button_focus") || raw_flag(L, self, "menu_panel_focus");
  if (focused == raw_flag(L, self, "focus")) return 0;
  set_flag(L, self, "focus", focused);
  select::push_ui_payload(L, self);
  basic::raise_event(L, self, focused ? "on_focus" : "on_focus_lose", true);
  return 0;
}

// Puts the comparison off to the next timer step. Several calls in a row are harmless: the first
// check to run stores the new state, and the others find no difference and return.
void check_focus(lua_State* L, int self) {
  self = lua_absindex(L, self);
  lua_pushcfunction(L, lua::fn<framework::timers::next>);
  lua_pushvalue(L, self);
  lua_pushcclosure(L, lua::fn<focus_check_due>, 1);
  lua_call(L, 1, 0);
}

// The panel's choice, (record): the button closes, then reports the choice.
int panel_chosen(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  // Closed before the event is raised, so a listener finds the button with `open` already false.
  lua_pushboolean(L, 0);
  kit::set_prop(L, self, "open");
  push_choice(L, self, 1);
  basic::raise_event(L, self, "on_click", true);
  return 0;
}

// The panel's half of the focus pair; own_focus keeps the other half in button_focus. The two need
// separate flags, because focus_check_due joins them.
template <bool Gained>
int panel_focus(lua_State* L) {
  const int self = lua_upvalueindex(1);
  set_flag(L, self, "menu_panel_focus", Gained);
  check_focus(L, self);
  return 0;
}

// Hands the layer its data, style and three handlers. Without a layer there is no layer_bind table
// and nothing happens, so the prop setters may call this at any time; create_menu_panel calls it
// again once the layer exists.
void init_menu_panel(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (push_raw(L, self, "layer_bind") != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  kit::push_prop(L, self, "data");
  kit::write_held_bind(L, self, "layer_bind", "data");
  kit::push_prop(L, self, "style");
  kit::write_held_bind(L, self, "layer_bind", "style");
  const struct {
    const char* field;
    lua_CFunction handler;
  } handlers[] = {{"on_click", lua::fn<panel_chosen>},
                  {"on_focus", lua::fn<panel_focus<true>>},
                  {"on_focus_lose", lua::fn<panel_focus<false>>}};
  for (const auto& h : handlers) {
    lua_pushvalue(L, self);
    // The panel's handlers run with the button as their upvalue, because the layer belongs to no
    // row or parent they could ask.
    lua_pushcclosure(L, h.handler, 1);
    kit::write_held_bind(L, self, "layer_bind", h.field);
  }
}

// Builds the button's layer, hidden at first, unless the button has no control or already has a
// layer.
void create_menu_panel(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (!kit::has_control(L, self) || push_raw(L, self, "layer_ui") == LUA_TTABLE) {
    // push_raw ran only if the control exists, so only then is there a value to pop.
    lua_pop(L, kit::has_control(L, self) ? 1 : 0);
    return;
  }
  lua_pop(L, 1);
  kit::node(L, "panel");
  lua_pushstring(L, "appui_menu_layer");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", 0);
  kit::set_in(L, "layout", "height", 0);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "show");
  kit::bind_to(L, "layout.position", "position");
  kit::bind_to(L, "show", "show");
  kit::bind_to(L, "z_index", "z_index");
  kit::node(L, "panel");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::set_text_in(L, "layout", "row_self", "start");
  kit::set_text_in(L, "layout", "col_self", "start");
  push_panel_node(L);
  // Attaches the menu panel to the inner panel; the next call attaches that to the zero-sized
  // outer one, which is the layer.
  kit::add_child(L);
  kit::add_child(L);
  select::create_tree(L, self, "layer_ui", "layer_bind", "no_root");
  // Must follow create_tree, which sets the layer_bind that the init writes to.
  init_menu_panel(L, self);
}

void remove_menu_panel(lua_State* L, int self) { select::remove_tree(L, self, "layer_ui", "layer_bind"); }

// Brings the layer up to date, then writes show, z_index and position to it. A button without sub
// entries or without a control shows nothing.
void show_menu_panel(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (!has_sub_menu(L, self) || !kit::has_control(L, self)) return;
  push_raw(L, self, "ui");
  select::push_top_parent(L, -1);
  lua_remove(L, -2);
  push_raw(L, self, "layer_top");
  // layer_top is the top control the present layer was made for. On the first showing, or after
  // the button has moved to another control tree, it differs, and the layer is removed and built
  // anew; otherwise the old one is used again.
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 1);
  if (!same) {
    // set_raw takes the top control off the stack; the other branch has to pop it.
    set_raw(L, self, "layer_top");
    remove_menu_panel(L, self);
    create_menu_panel(L, self);
  } else {
    lua_pop(L, 1);
  }
  lua_pushboolean(L, 1);
  kit::write_held_bind(L, self, "layer_bind", "show");
  lua_getfield(L, self, "get_z_index");
  lua_pushvalue(L, self);
  lua_call(L, 1, 1);
  kit::write_held_bind(L, self, "layer_bind", "z_index");
  push_raw(L, self, "ui");
  kit::Rect rect;
  // A button at x 100, y 20 with height 24 puts the layer at {100, 44}. If no rectangle can be
  // had, the position written last stays.
  if (kit::rect_of(L, -1, rect)) {
    lua_createtable(L, 2, 0);
    lua::push_number(L, rect.x);
    lua_rawseti(L, -2, 1);
    lua::push_number(L, rect.y + rect.h);
    lua_rawseti(L, -2, 2);
    kit::write_held_bind(L, self, "layer_bind", "position");
  }
  lua_pop(L, 1);
}

// Only hides: the layer and its tree stay for the next showing.
void hide_menu_panel(lua_State* L, int self) {
  lua_pushboolean(L, 0);
  kit::write_held_bind(L, self, "layer_bind", "show");
}

// Gets the new value at 1 and the old one at 2; settop fills a missing old value with nil.
int open_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 2);
  const bool open = lua_toboolean(L, 1) != 0;
  // Compared as booleans, so a change from nil to false does nothing.
  if (open == (lua_toboolean(L, 2) != 0)) return 0;
  if (open) {
    show_menu_panel(L, self);
  } else {
    hide_menu_panel(L, self);
  }
  // The theme reads `open`, so it has to be worked out again here.
  button_theme(L, self);
  // Opening asks for focus on both the button and its panel, closing gives up both.
  lua_pushboolean(L, open);
  kit::write_bind(L, self, "focus");
  lua_pushboolean(L, open);
  kit::write_held_bind(L, self, "layer_bind", "focus");
  return 0;
}

int data_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  lua::push(L, lua_istable(L, 1) ? framework::field_text(L, 1, "text") : std::string());
  kit::write_change(L, self, "text");
  // Passes the new entries to a layer that already exists.
  init_menu_panel(L, self);
  // Whether an open button looks pressed depends on it having sub entries, which the new data may
  // have changed.
  button_theme(L, self);
  return 0;
}

// Runs the whole init, which reads the style prop afresh and passes it on with the rest.
int style_setter(lua_State* L) {
  init_menu_panel(L, kit::setter_self());
  return 0;
}

template <bool Gained>
int own_focus(lua_State* L) {
  const int self = lua_upvalueindex(1);
  set_flag(L, self, "button_focus", Gained);
  check_focus(L, self);
  return 0;
}

// What: 0 the pointer enters, 1 it leaves, 2 mouse down, 3 click. The flag is set before
// button_theme reads it.
template <int What>
int pointer(lua_State* L) {
  const int self = lua_upvalueindex(1);
  switch (What) {
    case 0: set_flag(L, self, "hover", true); break;
    case 1: set_flag(L, self, "hover", false); break;
    case 2: set_flag(L, self, "press", true); break;
    default: set_flag(L, self, "press", false); break;
  }
  button_theme(L, self);
  // A button without sub entries is itself the choice and reports {ui, text, item}, item being its
  // data. With sub entries the click only restyles; opening is left to the bar's mouse-down
  // handler.
  if (What == 3 && !has_sub_menu(L, self)) {
    select::push_ui_payload(L, self);
    kit::push_prop(L, self, "data");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "text");
      lua_setfield(L, -3, "text");
    }
    // Takes `data` off the stack in either case, leaving the payload on top for raise_event.
    lua_setfield(L, -2, "item");
    basic::raise_event(L, self, "on_click", true);
  }
  return 0;
}

int button_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 6);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "data", lua::fn<data_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "open", lua::fn<open_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  for (const char* name : {"on_click", "on_focus", "on_focus_lose"}) {
    basic::push_event_prop(L);
    lua_setfield(L, props, name);
  }
  lua_setfield(L, 1, "props");

  // The tree is a focus node around a rounded face around a label. Nodes are pushed from the
  // outside in and attached from the inside out by the two add_child calls at the end.
  kit::library_node(L, module_names::focus);
  lua_pushstring(L, "appui_menu_button");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_props(L, {{"focus", "focus"}});
  // A null group sets the handler on the node itself, as the focus node's events are props; the
  // face below takes its handlers under `event`.
  select::set_handler(L, 1, nullptr, "on_focus", lua::fn<own_focus<true>>);
  select::set_handler(L, 1, nullptr, "on_focus_lose", lua::fn<own_focus<false>>);
  kit::library_node(L, module_names::round_corner);
  lua_pushstring(L, "menu_button_face");
  lua_setfield(L, -2, "name");
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "radius");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_props(L, {{"color", "background"}});
  select::set_handler(L, 1, "event", "on_mouse_enter", lua::fn<pointer<0>>);
  select::set_handler(L, 1, "event", "on_mouse_leave", lua::fn<pointer<1>>);
  select::set_handler(L, 1, "event", "on_mouse_down", lua::fn<pointer<2>>);
  select::set_handler(L, 1, "event", "on_click", lua::fn<pointer<3>>);
  kit::node(L, "label");
  lua_pushstring(L, "menu_button_text");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  select::set_sides(L, "margin", 4, 4, 8, 8);
  kit::bind_to(L, "text", "text");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "text_color");
  kit::add_child(L);
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

int has_sub_menu_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushboolean(L, has_sub_menu(L, 1));
  return 1;
}

// ---- the bar ---------------------------------------------------------------------

lua_Integer entry_count(lua_State* L, int self) {
  kit::push_prop(L, self, "data");
  const lua_Integer n = select::count(L, -1);
  lua_pop(L, 1);
  return n;
}

// Moves the one open place to row i; 0 closes the open row and opens none. With row 2 open,
// set_open(3) writes false to row 2, true to row 3, and stores 3.
void set_open(lua_State* L, int self, lua_Integer i) {
  self = lua_absindex(L, self);
  const lua_Integer n = entry_count(L, self);
  const lua_Integer was = raw_integer(L, self, "open_index");
  // open_index may be larger than the present entry count, and a row past the end is not written.
  if (was != 0 && was != i && was <= n) {
    lua_pushboolean(L, 0);
    kit::write_row_always(L, self, "b_open", was);
  }
  if (i >= 1 && i <= n) {
    lua_pushboolean(L, 1);
    kit::write_row_always(L, self, "b_open", i);
  }
  set_raw_integer(L, self, "open_index", i);
}

// Upvalues: the bar, the record.
int forward_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // Runs a timer step after the click, when the bar's control may be gone. The record is held as
  // an upvalue until then.
  if (!kit::has_control(L, self)) return 0;
  push_choice(L, self, lua_upvalueindex(2));
  basic::raise_event(L, self, "on_click", true);
  return 0;
}

// Row handlers. Upvalues: the bar, the row.
template <int What>
int row_handler(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const lua_Integer i = lua_tointeger(L, lua_upvalueindex(2));
  const lua_Integer open = raw_integer(L, self, "open_index");
  switch (What) {
    case 0:  // mouse down on the wrapper
      // Mouse down works as a toggle for the whole bar: with nothing open it opens this row,
      // otherwise it closes whichever is open.
      set_open(L, self, open == 0 ? i : 0);
      break;
    case 1:  // the pointer enters
      set_raw_integer(L, self, "hover_index", i);
      // Moving along the bar only switches menus; it does not open the first one.
      if (open != 0) set_open(L, self, i);
      break;
    case 2:  // the pointer leaves
      set_raw_integer(L, self, "hover_index", 0);
      break;
    case 3:  // the button gains focus
      set_open(L, self, i);
      break;
    case 4:  // the button loses focus
      // With the pointer over an entry, the enter handler has already decided which row is open,
      // so the loss of focus must not close it.
      if (raw_integer(L, self, "hover_index") == 0) set_open(L, self, 0);
      break;
    default:  // the button's choice, (record)
      lua_settop(L, 1);
      // Calls timers::next with a closure over the bar and the record; forward_click then raises
      // the bar's event.
      lua_pushcfunction(L, lua::fn<framework::timers::next>);
      lua_pushvalue(L, self);
      lua_pushvalue(L, 1);
      lua_pushcclosure(L, lua::fn<forward_click>, 2);
      lua_call(L, 1, 0);
      break;
  }
  return 0;
}

// Writes the bar's style to every row. The prop is pushed anew for each row because the write uses
// it up.
void hand_style(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const lua_Integer n = entry_count(L, self);
  for (lua_Integer i = 1; i <= n; ++i) {
    kit::push_prop(L, self, "style");
    kit::write_row_always(L, self, "b_style", i);
  }
}

// Rebuilds all rows from the new list: count, data, closed state, handlers and style.
int bar_data(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  // Both indexes refer to rows of the former list and would point at the wrong entries.
  set_raw_integer(L, self, "open_index", 0);
  set_raw_integer(L, self, "hover_index", 0);
  const lua_Integer n = select::count(L, 1);
  lua_pushinteger(L, n);
  kit::write_bind(L, self, "array");
  const struct {
    const char* field;
    lua_CFunction handler;
  } handlers[] = {{"w_down", lua::fn<row_handler<0>>},       {"w_enter", lua::fn<row_handler<1>>},
                  {"w_leave", lua::fn<row_handler<2>>},      {"b_focus", lua::fn<row_handler<3>>},
                  {"b_focus_lose", lua::fn<row_handler<4>>}, {"b_click", lua::fn<row_handler<5>>}};
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    kit::write_row_always(L, self, "b_data", i);
    lua_pushboolean(L, 0);
    kit::write_row_always(L, self, "b_open", i);
    for (const auto& h : handlers) {
      lua_pushvalue(L, self);
      lua_pushinteger(L, i);
      // Handlers are made per row, since each carries its row number as the second upvalue.
      lua_pushcclosure(L, h.handler, 2);
      kit::write_row_always(L, self, h.field, i);
    }
  }
  // New rows need the style too; the style prop's own setter reaches only the rows that exist when
  // it runs.
  hand_style(L, self);
  return 0;
}

int bar_style(lua_State* L) {
  hand_style(L, kit::setter_self());
  return 0;
}

int bar_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 3);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "data", lua::fn<bar_data>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "style", lua::fn<bar_style>);
  basic::push_event_prop(L);
  lua_setfield(L, props, "on_click");
  lua_setfield(L, 1, "props");

  kit::node(L, "panel");
  lua_pushstring(L, "appui_menu");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  kit::bind_to(L, "array", "array");
  // The child that `array` repeats, one for each entry. Fields bound inside it are read per row,
  // which is why bar_data writes them by row.
  kit::node(L, "panel");
  lua_pushstring(L, "menu_bar_entry");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  select::set_sides(L, "margin", 0, 0, 10, 10);
  kit::bind_to(L, "event.on_mouse_down", "w_down");
  kit::bind_to(L, "event.on_mouse_enter", "w_enter");
  kit::bind_to(L, "event.on_mouse_leave", "w_leave");
  push_type(L, Type::button);
  // component_node builds the node from the type handle and leaves the handle below it, to be
  // removed next.
  kit::component_node(L, -1);
  lua_remove(L, -2);
  kit::bind_props(L, {{"data", "b_data"},
                      {"open", "b_open"},
                      {"style", "b_style"},
                      {"on_click", "b_click"},
                      {"on_focus", "b_focus"},
                      {"on_focus_lose", "b_focus_lose"}});
  kit::add_child(L);
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

}  // namespace

// The keys must stand in the order of the Type enumerators, which index them. If the type is not
// kept yet, open_menu_class declares the whole set, its result is dropped, and the second lookup
// finds the type.
void push_type(lua_State* L, Type type) {
  const void* keys[] = {&kBar, &kItem, &kWidth, &kPanel, &kButton};
  const void* key = keys[static_cast<int>(type)];
  if (framework::push_kept(L, key)) return;
  open_menu_class(L);
  lua_pop(L, 1);
  framework::push_kept(L, key);
}

// Outside the unnamed namespace because menu_kit.hpp declares the tables extern, which gives these
// constants the external linkage both menu sources need.
const luaL_Reg kBarOperations[] = {
    {"define", lua::fn<bar_define>},
    {nullptr, nullptr},
};

const luaL_Reg kButtonOperations[] = {
    {"define", lua::fn<button_define>},
    {"init", lua::fn<kit::themed_init<button_theme>>},
    {"set_theme", lua::fn<kit::operation<button_theme>>},
    {"check_focus", lua::fn<kit::operation<check_focus>>},
    {"has_sub_menu", lua::fn<has_sub_menu_method>},
    {"show_menu_panel", lua::fn<kit::operation<show_menu_panel>>},
    {"hide_menu_panel", lua::fn<kit::operation<hide_menu_panel>>},
    {"init_menu_panel", lua::fn<kit::operation<init_menu_panel>>},
    {"create_menu_panel", lua::fn<kit::operation<create_menu_panel>>},
    {"remove_menu_panel", lua::fn<kit::operation<remove_menu_panel>>},
    {"on_remove", lua::fn<kit::operation<remove_menu_panel>>},
    {nullptr, nullptr},
};

}  // namespace controls::menu

namespace controls {

namespace {

// One row per type: its script name, the key its handle is kept under, whether it is declared on
// the basic component, and the operations open_menu gives it.
struct MenuType {
  const char* name;
  const void* key;
  bool on_basic;
  const luaL_Reg* operations;
};

const MenuType kMenuTypes[] = {
    {"appui_menu", &menu::kBar, true, menu::kBarOperations},
    {"appui_menu_item", &menu::kItem, true, menu::kItemOperations},
    {"appui_menu_width", &menu::kWidth, false, menu::kWidthOperations},
    {"appui_menu_panel", &menu::kPanel, true, menu::kPanelOperations},
    {"appui_menu_button", &menu::kButton, true, menu::kButtonOperations},
};

}  // namespace

// Declares the five types without operations, so that a template can name any of them through
// push_type whatever the order of loading. A repeated call returns the kept set.
int open_menu_class(lua_State* L) {
  if (framework::push_kept(L, &menu::kSet)) return 1;
  host::ScriptState::of(L).load_module(L, module_names::basic);
  const int basic = lua_gettop(L);
  static const luaL_Reg kNone[] = {{nullptr, nullptr}};
  lua_createtable(L, 0, 6);
  for (const auto& t : kMenuTypes) {
    kit::declare(L, t.name, t.on_basic ? basic : 0, kNone);
    // keep leaves the type on the stack, and the next line moves it into the set.
    framework::keep(L, t.key);
    lua_setfield(L, -2, t.name);
  }
  lua_pushcfunction(L, lua::fn<menu::popup_context_menu>);
  lua_setfield(L, -2, "popup_context_menu");
  // The basic component lies below the set; with it gone, the set is the single result.
  lua_remove(L, basic);
  framework::keep(L, &menu::kSet);
  return 1;
}

// Fills the operations into the very type tables that open_menu_class kept, so handles obtained
// earlier gain them too. The null name ends each list.
int open_menu(lua_State* L) {
  open_menu_class(L);
  for (const auto& t : kMenuTypes) {
    lua_getfield(L, -1, t.name);
    for (const luaL_Reg* op = t.operations; op->name != nullptr; ++op) {
      lua_pushcfunction(L, op->func);
      lua_setfield(L, -2, op->name);
    }
    lua_pop(L, 1);
  }
  return 1;
}

}  // namespace controls
