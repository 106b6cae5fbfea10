// `appui_new_tree_component`: one 30-pixel row of the virtualised tree. It
// shows the node last given to it (indentation, arrow, icons, texts), keeps
// colours taken from the theme and applies them by look (normal, hover,
// selected with or without the tree's focus), and finds a drag by itself:
// a left press, then the pointer leaving the row, then the click that the
// host delivers to the row where the press began.
#include "controls/new_tree/new_tree_binding.hpp"

#include <cmath>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/tabs_bar/editor_link.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::set_raw;

// Only the address matters: `open_on_basic` is handed `&kRow`, and the value is not read here.
const char kRow = 0;

constexpr const char* kTransparent = "rgba(0,0,0,0)";
constexpr const char* kUnfocused = "rgba(255,255,255,0.137)";
constexpr const char* kArrowOpen = "triditional_arrow_down";
constexpr const char* kArrowClosed = "triditional_arrow_right";
constexpr double kIndentStep = 20;

// Writes the flag raw on the row's own table, beside `node`, `status` and `arrow`; it is not a
// prop and is not shown.
void set_flag(lua_State* L, int self, const char* name, bool on) {
  lua_pushboolean(L, on);
  set_raw(L, self, name);
}

// ---- colours and looks ------------------------------------------------------------

// The stored colours, by the look they serve.
constexpr const char* kStored[][2] = {
    {"accent", nullptr},  // the theme colour named by `style`
    {"text", "font_color_primary"},     {"text_light", "background_color1"},
    {"sub", "font_color_secondary"},    {"sub_light", "background_color1"},
    {"icon", "icon_color_primary"},     {"icon2", "icon_color_secondary"},
    {"icon_light", "background_color1"},
};

// Rereads the theme and replaces the whole `colors` table, so no colour of an earlier theme or
// style stays behind. It only stores the colours: `set_look` is what puts them on the row, while
// `font_size` is written to its prop at once.
void init_theme(lua_State* L, int self) {
  // The pushes below would shift a relative index. A handler's upvalue index is a pseudo-index and
  // passes through unchanged.
  self = lua_absindex(L, self);
  lua_createtable(L, 0, 8);
  for (const auto& [name, key] : kStored) {
    // A null key marks the one colour that depends on the row's `style` and not on a fixed theme
    // key.
    if (key == nullptr) {
      select::push_accent(L, self);
    } else {
      select::push_theme(L, key);
    }
    lua_setfield(L, -2, name);
  }
  set_raw(L, self, "colors");
  select::push_theme(L, "font_size_regular");
  kit::write_change(L, self, "font_size");
}

enum class Look { normal, hover, selected };

// Leaves exactly one value on the stack in either case: the named colour, or nil while `colors`
// has not been stored yet.
void push_stored(lua_State* L, int self, const char* name) {
  push_raw(L, self, "colors");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, name);
  } else {
    lua_pushnil(L);
  }
  // Takes out the `colors` value lying under the result.
  lua_remove(L, -2);
}

// Writes all five colour props on each call, so no part of the previous look can remain. Hover and
// selected share the light texts and icons; they differ only in the background, and only when the
// tree has no focus.
void set_look(lua_State* L, int self, Look look) {
  self = lua_absindex(L, self);
  const bool light = look != Look::normal;
  if (look == Look::normal) {
    lua_pushstring(L, kTransparent);
  } else if (look == Look::selected && !kit::prop_flag(L, self, "is_focus")) {
    // The focus is asked about for a selected row only. A hovered row gets the accent with or
    // without it.
    lua_pushstring(L, kUnfocused);
  } else {
    push_stored(L, self, "accent");
  }
  kit::write_change(L, self, "bg_color");
  push_stored(L, self, light ? "text_light" : "text");
  kit::write_change(L, self, "text_color");
  push_stored(L, self, light ? "sub_light" : "sub");
  kit::write_change(L, self, "sub_color");
  push_stored(L, self, light ? "icon_light" : "icon");
  kit::write_change(L, self, "icon_color");
  push_stored(L, self, light ? "icon_light" : "icon2");
  kit::write_change(L, self, "icon_color2");
}

// Only the exact text "selected" counts; nil, any other text and any other type mean not selected.
// The type is tested first, and the comparison is done before the pop, while the string is still
// held on the stack.
bool is_selected(lua_State* L, int self) {
  push_raw(L, self, "status");
  const bool selected = lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == "selected";
  lua_pop(L, 1);
  return selected;
}

// Derives the look from the stored `status` alone, so a hover look in place is overwritten.
void apply_status(lua_State* L, int self) { set_look(L, self, is_selected(L, self) ? Look::selected : Look::normal); }

// ---- showing a node ---------------------------------------------------------------

// Pushes the node's field `key` as a text: a text or a number as it is,
// anything else as the empty text.
void push_field_text(lua_State* L, int node, const char* key) {
  // `node` has to be an absolute index, because the key is pushed before the table is read. The
  // raw read runs no metamethods of the caller's table.
  lua_pushstring(L, key);
  const int type = lua_rawget(L, node);
  if (type == LUA_TNUMBER) {
    // Converts the number in place on the stack: 42 becomes "42" here, while the node's own field
    // stays a number.
    lua_tostring(L, -1);
  } else if (type != LUA_TSTRING) {
    lua_pop(L, 1);
    lua_pushliteral(L, "");
  }
}

// Lua truth applies: nil and false are off, while 0 and the empty text are on. The stack is left
// as it was, so the call can be used inside an argument.
bool field_flag(lua_State* L, int node, const char* key) {
  lua_pushstring(L, key);
  lua_rawget(L, node);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

// The node's field and the row's prop share the name `key`; `shown` names the prop that controls
// the visibility of the icon's box.
void show_icon(lua_State* L, int self, int node, const char* key, const char* shown) {
  lua_pushstring(L, key);
  lua_rawget(L, node);
  // Has to be read before `write_change` takes the value off the stack.
  const bool present = lua_toboolean(L, -1) != 0;
  kit::write_change(L, self, key);
  lua_pushboolean(L, present);
  kit::write_change(L, self, shown);
}

// Copies the node's fields into the props that the template is bound to. Nothing is watched: a
// later change in the node's table shows only after this runs again, through `data` or `reset`.
// Without a node table the row keeps what it showed.
void set_node_value(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (push_raw(L, self, "node") != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  const int node = lua_gettop(L);
  lua_pushliteral(L, "node_level");
  lua_rawget(L, node);
  double indent = 0;
  if (lua_type(L, -1) == LUA_TNUMBER) {
    // Level 3 gives 60 pixels. Level 0 and the root's -1 give none, as do NaN, infinity and
    // anything from a million up.
    const double level = lua_tonumber(L, -1);
    // A level no tree reaches shows as none.
    if (std::isfinite(level) && level > 0 && level < 1e6) indent = level * kIndentStep;
  }
  lua_pop(L, 1);
  lua::push_number(L, indent);
  kit::write_change(L, self, "indent");
  push_field_text(L, node, "text");
  kit::write_change(L, self, "text");
  push_field_text(L, node, "secondary_text");
  kit::write_change(L, self, "sub_text");
  show_icon(L, self, node, "icon_left", "left_show");
  show_icon(L, self, node, "icon_right", "right_show");
  lua_pushliteral(L, "real_expand");
  // Nil and false both show the closed arrow, but they are told apart here because an unset field
  // is filled in at the end.
  const bool unset = lua_rawget(L, node) == LUA_TNIL;
  const bool open = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  lua_pushstring(L, open ? kArrowOpen : kArrowClosed);
  // Two copies are needed, as each write takes one: the raw `arrow` is the state that
  // `on_arrow_click` reads back, and `arrow_icon` is what the template shows.
  lua_pushvalue(L, -1);
  set_raw(L, self, "arrow");
  kit::write_change(L, self, "arrow_icon");
  lua_pushboolean(L, field_flag(L, node, "bold"));
  kit::write_change(L, self, "bold");
  // Children sit in the node's array part, so an entry at 1 is enough to tell a branch from a
  // leaf. Only a branch shows an arrow.
  const bool has_children = lua_rawgeti(L, node, 1) != LUA_TNIL;
  lua_pop(L, 1);
  lua_pushboolean(L, has_children);
  kit::write_change(L, self, "arrow_show");
  // Writes the closed state into the caller's own table, so a node that has been shown carries an
  // explicit true or false.
  if (unset) {
    lua_pushliteral(L, "real_expand");
    lua_pushboolean(L, 0);
    lua_rawset(L, node);
  }
  lua_pop(L, 1);
}

// ---- events -----------------------------------------------------------------------

// Pushes {ui = the row's control, data = its node}.
void push_record(lua_State* L, int self, const char* node_key = "data") {
  // The payload table stays on top for the caller to extend or raise. With no node stored, the
  // field named by `node_key` is simply absent.
  select::push_ui_payload(L, self);
  push_raw(L, self, "node");
  lua_setfield(L, -2, node_key);
}

void raise_plain(lua_State* L, int self, const char* event) {
  push_record(L, self);
  select::raise(L, self, event);
}

// `button` must be an absolute stack index, since the record is pushed before it is read; the
// handlers pass 1 after cutting the stack to one argument.
void raise_with_mouse(lua_State* L, int self, const char* event, int button) {
  push_record(L, self);
  lua_pushvalue(L, button);
  lua_setfield(L, -2, "mouse");
  select::raise(L, self, event);
}

// The integer test refuses nil, texts and floats, so a missing button is never taken for the left
// one.
bool is_left(lua_State* L, int button) {
  return lua_isinteger(L, button) && lua_tointeger(L, button) == editor::left_button(L);
}

// The handlers; upvalue 1 is the row.
int on_enter(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // Hover is applied over any status, the selected one included.
  set_look(L, self, Look::hover);
  raise_plain(L, self, "on_hover");
  return 0;
}

int on_leave(lua_State* L) {
  const int self = lua_upvalueindex(1);
  if (!is_selected(L, self)) set_look(L, self, Look::normal);
  // Leaving with the left button still armed turns the press into a drag. The flags change before
  // `on_drag` is raised, so its handler meets the new state, and leaving a second time without a
  // new press raises no second `on_drag`. `hover_off` follows in every case.
  if (raw_flag(L, self, "drag_ready")) {
    set_flag(L, self, "drag_ready", false);
    set_flag(L, self, "dragging", true);
    raise_plain(L, self, "on_drag");
  }
  raise_plain(L, self, "hover_off");
  return 0;
}

// (button)
int on_down(lua_State* L) {
  // Other buttons do not arm a drag. The press raises no event of its own.
  if (is_left(L, 1)) set_flag(L, lua_upvalueindex(1), "drag_ready", true);
  return 0;
}

// (button, x, y)
int on_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // Drops the coordinates, so the button is at index 1 and is the only value below the records
  // pushed later.
  lua_settop(L, 1);
  // Press, leave, click runs as `drag_ready`, then `dragging`, then `on_drop` here. The row
  // raising it is the one dragged, hence the name `dragged_data` for its node. `on_node_click` is
  // raised after the drop as well, so listeners get both, in this order.
  if (is_left(L, 1) && raw_flag(L, self, "dragging")) {
    set_flag(L, self, "dragging", false);
    push_record(L, self, "dragged_data");
    select::raise(L, self, "on_drop");
  }
  // A press and click inside the row must disarm the drag, or merely moving the pointer away
  // afterwards would start one.
  set_flag(L, self, "drag_ready", false);
  raise_with_mouse(L, self, "on_node_click", 1);
  return 0;
}

int on_double_click(lua_State* L) {
  raise_plain(L, lua_upvalueindex(1), "on_double_click");
  return 0;
}

// Toggles from the arrow last shown and not from the node's `real_expand`, then brings the raw
// state, the prop and the node into line before the event is raised. A listener can therefore walk
// the nodes at once and find the new state.
int on_arrow_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  push_raw(L, self, "arrow");
  const bool was_open = lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == kArrowOpen;
  lua_pop(L, 1);
  lua_pushstring(L, was_open ? kArrowClosed : kArrowOpen);
  lua_pushvalue(L, -1);
  set_raw(L, self, "arrow");
  kit::write_change(L, self, "arrow_icon");
  if (push_raw(L, self, "node") == LUA_TTABLE) {
    lua_pushliteral(L, "real_expand");
    lua_pushboolean(L, !was_open);
    // The table is at -3, under the key and the value.
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  push_record(L, self);
  // `expand` carries the state after the click: true when the arrow was closed.
  lua_pushboolean(L, !was_open);
  lua_setfield(L, -2, "expand");
  select::raise(L, self, "on_expand_change");
  return 0;
}

// (button, x, y)
int on_right_icon_click(lua_State* L) {
  lua_settop(L, 1);
  raise_with_mouse(L, lua_upvalueindex(1), "on_click_right_icon", 1);
  return 0;
}

int theme_changed(lua_State* L) {
  init_theme(L, lua_upvalueindex(1));
  return 0;
}

// ---- props --------------------------------------------------------------------------

int data_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  init_theme(L, self);
  // A value that is not a table leaves the earlier node in place, and that node is shown again.
  // The table itself is kept, not a copy, which is why the arrow's click changes the caller's
  // data.
  if (lua_istable(L, 1)) {
    lua_pushvalue(L, 1);
    set_raw(L, self, "node");
  }
  set_node_value(L, self);
  return 0;
}

// The order matters: `apply_status` paints from the `colors` table that `init_theme` has just
// rebuilt.
void style_applied(lua_State* L, int self) {
  init_theme(L, self);
  apply_status(L, self);
}

int style_setter(lua_State* L) { return select::style_value(L, style_applied); }

int status_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  lua_pushvalue(L, 1);
  // Stored raw first, since `apply_status` reads the status from the row and not from the
  // argument.
  set_raw(L, self, "status");
  apply_status(L, self);
  return 0;
}

// Ignores the assigned value. Assigning anything shows the current node again, which serves
// callers that changed its table in place.
int reset_setter(lua_State* L) {
  set_node_value(L, kit::setter_self());
  return 0;
}

// ---- template -----------------------------------------------------------------------

void set_handler(lua_State* L, int self, const char* event, lua_CFunction handler) {
  select::set_handler(L, self, "event", event, handler);
}

constexpr const char* kBoxSwallows = "mouse_click,mouse_double_click, mouse_down";

// A 15 x 15 box that keeps the row's pointer events.
void push_box(lua_State* L, double left, double right) {
  // The box stays on top of the stack; the caller fills it and attaches it with `add_child`.
  kit::node(L, "panel");
  kit::set_in(L, "layout", "width", 15);
  kit::set_in(L, "layout", "height", 15);
  select::set_sides(L, "margin", 0, 0, left, right);
  lua_pushstring(L, kBoxSwallows);
  lua_setfield(L, -2, "swallow_events");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "static");
}

// Both colours are bound to props that `set_look` writes, so an icon follows the row's look
// without code of its own.
void push_icon(lua_State* L, const char* icon_field, bool mini) {
  kit::library_node(L, module_names::icon);
  if (mini) {
    lua_pushstring(L, "mini");
    lua_setfield(L, -2, "size");
  }
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::bind_props(L, {{"icon", icon_field}, {"color", "icon_color"}, {"color_secondary", "icon_color2"}});
}

// Only the main text passes `bold`; the secondary label has no binding for it. Both take their
// size from `font_size`.
void push_label(lua_State* L, const char* text, const char* colour, bool bold) {
  kit::node(L, "label");
  select::set_static(L);
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "grow_height", 1);
  select::set_sides(L, "margin", 0, 0, 0, 20);
  kit::set_text_in(L, "font", "align", "left");
  kit::bind_to(L, "text", text);
  kit::bind_to(L, "font.color", colour);
  kit::bind_to(L, "font.size", "font_size");
  if (bold) kit::bind_to(L, "font.bold", "bold");
}

// Builds the tree on the Lua stack: each node is pushed above its parent, and `add_child` attaches
// the top node to the one beneath it. Every pushed node but the row therefore needs one
// `add_child`, and the order of these calls is the order from left to right.
void push_template(lua_State* L, int self) {
  kit::node(L, "panel");  // the row
  lua_pushstring(L, "new_tree_row");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", 30);
  lua_pushstring(L, "!on_mouse_down");
  lua_setfield(L, -2, "swallow_events");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "enable_drop");
  set_handler(L, self, "on_mouse_enter", lua::fn<on_enter>);
  set_handler(L, self, "on_mouse_leave", lua::fn<on_leave>);
  set_handler(L, self, "on_click", lua::fn<on_click>);
  set_handler(L, self, "on_mouse_down", lua::fn<on_down>);
  set_handler(L, self, "on_double_click", lua::fn<on_double_click>);

  kit::library_node(L, module_names::round_corner);  // the background
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "radius");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_text_in(L, "layout", "col_content", "center");
  kit::bind_props(L, {{"color", "bg_color"}});

  kit::node(L, "panel");  // the indentation
  select::set_static(L);
  kit::set_in(L, "layout", "width", 0);
  kit::set_in(L, "layout", "height", 30);
  // The width of 0 above holds until `set_node_value` writes `indent`. Being an ordinary child of
  // the background, this panel pushes all later ones to the right.
  kit::bind_to(L, "layout.width", "indent");
  kit::add_child(L);

  push_box(L, 5, 10);  // the arrow box
  lua_pushstring(L, "new_tree_arrow_box");
  lua_setfield(L, -2, "name");
  kit::node(L, "panel");
  lua_pushstring(L, "new_tree_arrow");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "show");
  kit::bind_to(L, "show", "arrow_show");
  // The handler sits on the inner panel, the one `arrow_show` hides, and not on the box, which
  // stays and keeps the texts of leaves and branches aligned.
  set_handler(L, self, "on_click", lua::fn<on_arrow_click>);
  push_icon(L, "arrow_icon", false);
  // Three levels close here: the icon into the arrow panel, that into its box, and the box into
  // the background.
  kit::add_child(L);
  kit::add_child(L);
  kit::add_child(L);

  push_box(L, 0, 6);  // the left icon
  lua_pushstring(L, "new_tree_left_icon");
  lua_setfield(L, -2, "name");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "show");
  kit::bind_to(L, "show", "left_show");
  push_icon(L, "icon_left", true);
  kit::add_child(L);
  kit::add_child(L);

  kit::node(L, "panel");  // the texts
  select::set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_text_in(L, "layout", "direction", "row");
  push_label(L, "text", "text_color", true);
  lua_pushstring(L, "new_tree_text");
  lua_setfield(L, -2, "name");
  kit::add_child(L);
  push_label(L, "sub_text", "sub_color", false);
  lua_pushstring(L, "new_tree_secondary_text");
  lua_setfield(L, -2, "name");
  kit::add_child(L);
  kit::add_child(L);

  push_box(L, 0, 10);  // the right icon
  lua_pushstring(L, "new_tree_right_icon");
  lua_setfield(L, -2, "name");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "show");
  kit::bind_to(L, "show", "right_show");
  set_handler(L, self, "on_click", lua::fn<on_right_icon_click>);
  push_icon(L, "icon_right", true);
  kit::add_child(L);
  kit::add_child(L);

  kit::add_child(L);  // the background into the row
}

// These are the names the handlers pass to `raise`; a new event has to be added here as well as
// raised.
constexpr const char* kEvents[] = {"on_expand_change", "on_node_click", "on_double_click", "on_click_right_icon",
                                   "on_drag",          "on_drop",       "on_hover",        "hover_off"};

// Sets up the component's table: the drag flags, the props and the template. The 13 slots are five
// props and eight events. Each default value is pushed just before the `add_prop` that takes it.
int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  set_flag(L, 1, "drag_ready", false);
  set_flag(L, 1, "dragging", false);
  lua_createtable(L, 0, 13);
  const int props = lua_gettop(L);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "data", lua::fn<data_setter>);
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "status", lua::fn<status_setter>);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "reset", lua::fn<reset_setter>);
  lua_pushnil(L);
  // No setter is given: the flag is read by `set_look` whenever that next paints a selected row.
  kit::add_prop(L, 1, props, "is_focus", nullptr);
  for (const char* event : kEvents) {
    basic::push_event_prop(L);
    lua_setfield(L, props, event);
  }
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

// Loads the colours before any node is shown, then registers `theme_changed` to reload them on a
// change of theme.
int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  init_theme(L, 1);
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {nullptr, nullptr},
};

}  // namespace

// Answers false in place of the module when the editor is not present, as the handlers depend on
// it for the left button's number.
int open_new_tree_component(lua_State* L) {
  if (!editor::present(L)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  return kit::open_on_basic(L, &kRow, "appui_new_tree_component", kOperations);
}

}  // namespace controls
