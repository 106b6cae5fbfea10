// `appui_new_tree`: the virtualised tree of the desktop editor. Only as
// many row components exist as the viewport holds; every refresh walks the
// caller's nodes (node_walk) for the window and binds the rows to it. The
// tree has its own knob (view_math) moved by the editor's wheel and by a
// drag, single selection, a search by pattern or predicate, and relays the
// rows' drag and drop.
#include "controls/new_tree/new_tree_binding.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/new_tree/node_walk.hpp"
#include "controls/new_tree/view_math.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/tabs_bar/editor_link.hpp"
#include "controls/text_pattern/pattern_check.hpp"
#include "controls/text_pattern/pattern_find.hpp"
#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::raw_integer;
using framework::set_raw;
using framework::set_raw_integer;

// Stands as an identity: open_new_tree passes its address on, and nothing here reads the value.
const char kTree = 0;

// Height assumed until measure has run, and again when measuring fails. It is also the knob's
// first height, in the private state as well as in the template.
constexpr double kUnmeasured = 1200;
// Knob travel per unit of wheel amount: an amount of 2 changes the offset by -10.
constexpr double kWheelStep = 5;

// The rows' per-row fields on the tree's bind, and their event props.
constexpr const char* kRowEvents[] = {"on_expand_change", "on_node_click", "on_double_click", "on_click_right_icon",
                                      "on_drag",          "on_drop",       "on_hover",        "hover_off"};
// Apart from `on_select`, which the tree raises itself when the selection changes, these are
// relayed from the rows by the handlers that push_row_handlers builds.
constexpr const char* kTreeEvents[] = {"on_node_click", "on_double_click", "on_click_right_icon",
                                       "on_drag",       "on_drop",         "on_hover",
                                       "hover_off",     "on_expand_change", "on_select"};

// Turns "data" into "row_data". The row template binds to these names and write_row fills them, so
// both sides must spell them alike.
std::string row_field(const char* prop) { return std::string("row_") + prop; }

// A missing or non-numeric field reads as 0, because lua_tonumber gives 0 for what it can't
// convert.
double raw_number(lua_State* L, int self, const char* field) {
  push_raw(L, self, field);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

void set_raw_number(lua_State* L, int self, const char* field, double value) {
  lua::push_number(L, value);
  set_raw(L, self, field);
}

void set_flag(lua_State* L, int self, const char* field, bool on) {
  lua_pushboolean(L, on);
  set_raw(L, self, field);
}

// Pushes the private list `field`, made when missing.
int push_list(lua_State* L, int self, const char* field) {
  // Made absolute before anything is pushed, since a relative index would then point elsewhere. An
  // upvalue index passes through unchanged, which is why handlers can hand in lua_upvalueindex(1)
  // as the tree.
  self = lua_absindex(L, self);
  if (push_raw(L, self, field) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    // One reference goes into the field and the other stays on the stack for the caller, who has
    // to pop it.
    lua_pushvalue(L, -1);
    set_raw(L, self, field);
  }
  return lua_gettop(L);
}

// Empties the list in place and from its end, so the table keeps its identity for whoever holds it
// and has no holes at any step.
void clear_list(lua_State* L, int list) {
  for (auto n = static_cast<lua_Integer>(lua_rawlen(L, list)); n > 0; --n) {
    lua_pushnil(L);
    lua_rawseti(L, list, n);
  }
}

// bind[field][row] = the value on top (popped): one row's entry, written
// every time (each write runs the row's setter).
void write_row(lua_State* L, int self, const char* field, lua_Integer row) {
  self = lua_absindex(L, self);
  kit::read_bind(L, self, field);
  if (!lua_istable(L, -1)) {
    // Without a bound list both the value just read and the caller's value are dropped, so the
    // stack balances on either path.
    lua_pop(L, 2);
    return;
  }
  // The value was pushed first; the swap puts it above the list, where lua_seti expects it. A raw
  // write would go past a `__newindex` on the list, and with it the row's setter.
  lua_rotate(L, -2, 1);
  lua_seti(L, -2, row);
  lua_pop(L, 1);
}

// The count that bind_rows last wrote to `rows`, not the number of nodes in the tree.
lua_Integer row_count(lua_State* L, int self) { return raw_integer(L, self, "row_count"); }

// Pushes the node bound to row i (nil for none).
void push_row_node(lua_State* L, int self, lua_Integer i) {
  push_raw(L, self, "showed_nodes");
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, i);
  } else {
    lua_pushnil(L);
  }
  lua_remove(L, -2);
}

// Anything but a table is ignored, so callers may pass the nil that push_row_node gives for a row
// without a node. The write is raw and runs none of the node's metamethods.
void set_node_flag(lua_State* L, int node, const char* key, bool on) {
  if (!lua_istable(L, node)) return;
  node = lua_absindex(L, node);
  lua_pushstring(L, key);
  lua_pushboolean(L, on);
  lua_rawset(L, node);
}

bool node_flag(lua_State* L, int node, const char* key) {
  if (!lua_istable(L, node)) return false;
  node = lua_absindex(L, node);
  lua_pushstring(L, key);
  lua_rawget(L, node);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

// A nil `ui` counts as gone. Refreshes queued for a later frame, mouse moves and wheel steps can
// arrive at such a time, so refresh, pointer_moved and wheel ask here before touching the bind.
bool removed(lua_State* L, int self) {
  const bool gone = push_raw(L, self, "ui") == LUA_TNIL;
  lua_pop(L, 1);
  return gone;
}

// ---- the knob ---------------------------------------------------------------------

void place_knob(lua_State* L, int self) {
  // Builds {0, offset}, so the knob moves along the second axis alone: an offset of 30 gives {0,
  // 30}.
  lua_createtable(L, 2, 0);
  lua_pushinteger(L, 0);
  lua_rawseti(L, -2, 1);
  lua::push_number(L, raw_number(L, self, "knob_offset"));
  lua_rawseti(L, -2, 2);
  kit::write_bind(L, self, "knob_position");
}

// Hiding takes effect in any case, while a request to show also needs `knob_can_show`, which
// refresh works out from the total and the capacity.
void show_knob(lua_State* L, int self, bool show) {
  lua_pushboolean(L, show && raw_flag(L, self, "knob_can_show"));
  kit::write_change(L, self, "knob_show");
}

void set_knob_colour(lua_State* L, int self) {
  select::push_theme(L, "background_color1");
  kit::write_change(L, self, "knob_color");
}

// ---- selection ----------------------------------------------------------------------

void add_select(lua_State* L, int self, lua_Integer i) {
  // Marks row i in four places: the row's status, the node's own flag, and two lists.
  // `selected_index` holds row numbers, which mean something for the current window alone, while
  // `selected_nodes` holds the nodes and outlasts scrolling. The flag on the node lets bind_rows
  // find the selection again when the node comes back into the window.
  self = lua_absindex(L, self);
  lua_pushstring(L, "selected");
  write_row(L, self, "row_status", i);
  push_row_node(L, self, i);
  const int node = lua_gettop(L);
  set_node_flag(L, node, "selected", true);
  const int index = push_list(L, self, "selected_index");
  lua_pushinteger(L, i);
  lua_rawseti(L, index, static_cast<lua_Integer>(lua_rawlen(L, index)) + 1);
  const int nodes = push_list(L, self, "selected_nodes");
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, nodes));
  // bind_rows calls this on each refresh for a selected node in the window, so the node may be
  // listed already. It is looked up by identity to keep the list free of duplicates.
  bool known = false;
  for (lua_Integer k = 1; k <= n && !known; ++k) {
    lua_rawgeti(L, nodes, k);
    known = lua_rawequal(L, -1, node) != 0;
    lua_pop(L, 1);
  }
  if (!known) {
    lua_pushvalue(L, node);
    lua_rawseti(L, nodes, n + 1);
  }
  lua_settop(L, node - 1);
}

// Clears the selection; pushes the list of the nodes that were marked on
// screen, in marking order.
void clear_select(lua_State* L, int self, bool report) {
  self = lua_absindex(L, self);
  lua_newtable(L);
  const int old = lua_gettop(L);
  // Works in two passes: first the marked rows, whose status must go back to "normal", then all of
  // `selected_nodes`, which also reaches nodes that have scrolled out of the window and have no
  // row to reset.
  const int index = push_list(L, self, "selected_index");
  const auto marked = static_cast<lua_Integer>(lua_rawlen(L, index));
  for (lua_Integer k = 1; k <= marked; ++k) {
    lua_rawgeti(L, index, k);
    const lua_Integer i = lua_tointeger(L, -1);
    lua_pop(L, 1);
    lua_pushstring(L, "normal");
    write_row(L, self, "row_status", i);
    push_row_node(L, self, i);
    set_node_flag(L, -1, "selected", false);
    // Pops the node into the result. A row that has lost its node stores nil here and adds
    // nothing.
    lua_rawseti(L, old, k);
  }
  clear_list(L, index);
  const int nodes = push_list(L, self, "selected_nodes");
  for (lua_Integer k = 1; lua_rawgeti(L, nodes, k) != LUA_TNIL; ++k) {
    set_node_flag(L, -1, "selected", false);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  clear_list(L, nodes);
  lua_settop(L, old);
  // Raised when at least one row was marked, with an empty `new_data` and the former nodes as
  // `old_data`. row_clicked passes false, because it raises one event of its own for the whole
  // change.
  if (report && lua_rawlen(L, old) > 0) {
    select::push_ui_payload(L, self);
    lua_newtable(L);
    lua_setfield(L, -2, "new_data");
    lua_pushvalue(L, old);
    lua_setfield(L, -2, "old_data");
    select::raise(L, self, "on_select");
  }
}

// The tree's click handler for row i with the record at `record`.
void row_clicked(lua_State* L, int self, lua_Integer i, int record) {
  self = lua_absindex(L, self);
  record = lua_absindex(L, record);
  // relay_drop sets this flag, and the next click on a row uses it up: neither the selection
  // changes nor is `on_node_click` raised for that click.
  if (raw_flag(L, self, "drop")) {
    set_flag(L, self, "drop", false);
    return;
  }
  lua_getfield(L, record, "mouse");
  // The integer test comes first because lua_tointeger turns a missing button into 0, which could
  // then be compared as if it were a real one.
  const bool left = lua_isinteger(L, -1) && lua_tointeger(L, -1) == editor::left_button(L);
  lua_pop(L, 1);
  if (left) {
    // The old nodes are collected before the new one is marked, so going from A to B raises a
    // single `on_select` with new_data {B} and old_data {A}.
    clear_select(L, self, false);
    const int old = lua_gettop(L);
    add_select(L, self, i);
    select::push_ui_payload(L, self);
    lua_createtable(L, 1, 0);
    push_row_node(L, self, i);
    lua_rawseti(L, -2, 1);
    lua_setfield(L, -2, "new_data");
    lua_pushvalue(L, old);
    lua_setfield(L, -2, "old_data");
    select::raise(L, self, "on_select");
    lua_pop(L, 1);
  }
  // Raised for every button and after `on_select`, so a handler that asks for the selection
  // already finds the new one. raise consumes what it is given, hence the copy of the record.
  lua_pushvalue(L, record);
  select::raise(L, self, "on_node_click");
}

// ---- refresh ------------------------------------------------------------------------

void refresh(lua_State* L, int self);

// The handlers of row i; upvalues: the tree, i (and the event's name).
// Each gets the row's record.
int relay_click(lua_State* L) {
  lua_settop(L, 1);
  if (!lua_istable(L, 1)) return 0;
  row_clicked(L, lua_upvalueindex(1), lua_tointeger(L, lua_upvalueindex(2)), 1);
  return 0;
}

// The rows are rebound before the event goes out, so the caller's handler meets the tree in its
// new shape. refresh leaves the stack as it found it, and the record is still on top for raise.
int relay_expand(lua_State* L) {
  lua_settop(L, 1);
  refresh(L, lua_upvalueindex(1));
  select::raise(L, lua_upvalueindex(1), "on_expand_change");
  return 0;
}

// Passes the row's record on untouched; the third upvalue names the event, so one function serves
// all events that need no work by the tree.
int relay_same(lua_State* L) {
  lua_settop(L, 1);
  select::raise(L, lua_upvalueindex(1), lua_tostring(L, lua_upvalueindex(3)));
  return 0;
}

int relay_drop(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  // The node under the pointer goes into the record as `dropped_data`. When no node is hovered,
  // the nil that was pushed is cut off again and the record goes out as it came.
  if (lua_istable(L, 1) && push_raw(L, self, "hovering_node") != LUA_TNIL) {
    lua_setfield(L, 1, "dropped_data");
  } else {
    lua_settop(L, 1);
  }
  // Makes row_clicked swallow the next click on a row.
  set_flag(L, self, "drop", true);
  select::raise(L, self, "on_drop");
  return 0;
}

// Keeps the hovered row's node in `hovering_node`, from where relay_drop takes the drop target and
// wheel learns that the pointer is over a row. A record that is no table stores nil.
int relay_hover(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  if (lua_istable(L, 1)) {
    lua_getfield(L, 1, "data");
  } else {
    lua_pushnil(L);
  }
  set_raw(L, self, "hovering_node");
  select::raise(L, self, "on_hover");
  return 0;
}

int relay_hover_off(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  lua_pushnil(L);
  set_raw(L, self, "hovering_node");
  select::raise(L, self, "hover_off");
  return 0;
}

// Names the events for which the tree does something itself; whatever isn't listed falls through
// to relay_same.
lua_CFunction relay_for(const char* event) {
  const std::string_view name = event;
  if (name == "on_node_click") return lua::fn<relay_click>;
  if (name == "on_expand_change") return lua::fn<relay_expand>;
  if (name == "on_drop") return lua::fn<relay_drop>;
  if (name == "on_hover") return lua::fn<relay_hover>;
  if (name == "hover_off") return lua::fn<relay_hover_off>;
  return lua::fn<relay_same>;
}

// Pushes the handlers of row i, {event = handler}, made once per row.
void push_row_handlers(lua_State* L, int self, lua_Integer i) {
  // Handlers are cached by row number, not by node. They look up the node when they run, so the
  // same closures stay right while other nodes scroll through row i.
  self = lua_absindex(L, self);
  const int all = push_list(L, self, "row_handlers");
  if (lua_rawgeti(L, all, i) == LUA_TTABLE) {
    lua_remove(L, all);
    return;
  }
  lua_pop(L, 1);
  lua_createtable(L, 0, 8);
  for (const char* event : kRowEvents) {
    lua_pushvalue(L, self);
    lua_pushinteger(L, i);
    lua_pushstring(L, event);
    // The closure takes the tree, the row number and the event's name as upvalues 1 to 3, in the
    // order in which the relays read them.
    lua_pushcclosure(L, relay_for(event), 3);
    lua_setfield(L, -2, event);
  }
  lua_pushvalue(L, -1);
  lua_rawseti(L, all, i);
  lua_remove(L, all);
}

void bind_rows(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const int top = lua_gettop(L);
  // Row numbers stop being true when the window moves, so this list is rebuilt from nothing;
  // add_select refills it from the nodes' `selected` flags.
  clear_list(L, push_list(L, self, "selected_index"));
  lua_pop(L, 1);
  const int showed = push_list(L, self, "showed_nodes");
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, showed));
  // `rows` drives the `array` of the rows panel. Scrolling inside a long tree keeps the window
  // full, so the count stays equal and is not written again; the same rows just receive other
  // nodes.
  if (n != row_count(L, self)) {
    set_raw_integer(L, self, "row_count", n);
    lua_pushinteger(L, n);
    kit::write_bind(L, self, "rows");
  }
  kit::push_prop(L, self, "is_focus");
  const int focus = lua_gettop(L);
  push_raw(L, self, "style");
  const int style = lua_gettop(L);
  const int left = editor::left_button(L);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, showed, i);
    const int node = lua_gettop(L);
    lua_pushvalue(L, focus);
    write_row(L, self, "row_is_focus", i);
    lua_pushvalue(L, node);
    write_row(L, self, "row_data", i);
    lua_pushvalue(L, style);
    write_row(L, self, "row_style", i);
    // Every row first returns to "normal", because it may have shown a selected node before this
    // refresh. add_select then overrides it where the new node carries the flag.
    lua_pushstring(L, "normal");
    write_row(L, self, "row_status", i);
    if (node_flag(L, node, "selected")) add_select(L, self, i);
    push_row_handlers(L, self, i);
    for (const char* event : kRowEvents) {
      lua_getfield(L, -1, event);
      write_row(L, self, row_field(event).c_str(), i);
    }
    lua_pop(L, 1);
    // A node with a `click` field is a request to click it from code. Once the node has a row, a
    // left-button record with `ui`, `data` and `mouse` goes through row_clicked as a real click
    // would, and the field is then removed so that the next refresh doesn't repeat it.
    lua_pushliteral(L, "click");
    if (lua_istable(L, node) && lua_rawget(L, node) != LUA_TNIL) {
      lua_pop(L, 1);
      push_raw(L, self, "ui");
      lua_createtable(L, 0, 3);
      lua_insert(L, -2);
      lua_setfield(L, -2, "ui");
      lua_pushvalue(L, node);
      lua_setfield(L, -2, "data");
      lua_pushinteger(L, left);
      lua_setfield(L, -2, "mouse");
      row_clicked(L, self, i, lua_gettop(L));
      lua_pop(L, 1);
      lua_pushliteral(L, "click");
      lua_pushnil(L);
      lua_rawset(L, node);
    } else {
      // Drops either the key alone, for a node that is no table, or the nil that was read in its
      // place.
      lua_settop(L, node);
    }
    // Written last, when the row's data, style, status and handlers are all in place.
    lua_pushboolean(L, 1);
    write_row(L, self, "row_reset", i);
    lua_settop(L, node - 1);
  }
  lua_settop(L, top);
}

// Pushes the source of the rows: the search's list while one is active,
// else the root table. Answers whether it is the search's.
bool push_source(lua_State* L, int self) {
  // `searched_nodes` is nil while no search is active. `root_node` is created on demand, so a
  // refresh before any data has arrived walks an empty table.
  if (push_raw(L, self, "searched_nodes") == LUA_TTABLE) return true;
  lua_pop(L, 1);
  push_list(L, self, "root_node");
  return false;
}

// Recomputes the window from the caller's nodes and then rebinds the rows. `top_count` is the
// number of visible nodes skipped above the first row, and `showed_nodes` is refilled in place.
// Every change of data, folding, search or scroll position that shows on screen ends here.
void refresh(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (removed(L, self)) return;
  const int top = lua_gettop(L);
  const bool is_list = push_source(L, self);
  const int source = lua_gettop(L);
  const int out = push_list(L, self, "showed_nodes");
  const lua_Integer capacity = raw_integer(L, self, "capacity");
  lua_Integer first = raw_integer(L, self, "top_count");
  lua_Integer total = new_tree::take_window(L, source, is_list, first, capacity, out);
  const lua_Integer last = new_tree::last_top(total, capacity);
  // Closing or removing nodes can leave the old top past the last one allowed. The list was then
  // filled for a position that no longer exists, so the walk is repeated from the clamped top.
  if (first > last) {
    first = last;
    total = new_tree::take_window(L, source, is_list, first, capacity, out);
  }
  set_raw_integer(L, self, "top_count", first);
  set_raw_integer(L, self, "total_count", total);
  const auto knob = new_tree::knob_for(capacity, total, raw_number(L, self, "ui_height"));
  // Kept privately as well as bound, because move_knob needs the number for its next calculation.
  set_raw_number(L, self, "knob_height", knob.height);
  set_flag(L, self, "knob_can_show", knob.can_show);
  lua::push_number(L, knob.height);
  kit::write_change(L, self, "knob_height");
  // A knob that isn't needed disappears at once, but one that has become possible stays hidden
  // until the pointer or the wheel asks for it.
  if (!knob.can_show) show_knob(L, self, false);
  lua_settop(L, top);
  bind_rows(L, self);
}

// Common path of the wheel and the drag: `by` is a change of the knob's offset, from which
// new_tree::move_knob derives the new offset and the first row.
void move_knob(lua_State* L, int self, double by) {
  const auto move = new_tree::move_knob(raw_number(L, self, "knob_offset"), by, raw_number(L, self, "knob_height"),
                                        raw_number(L, self, "ui_height"), raw_integer(L, self, "total_count"),
                                        raw_integer(L, self, "capacity"));
  set_raw_number(L, self, "knob_offset", move.offset);
  place_knob(L, self);
  // Small steps often shift the knob without reaching another row. The rows are then still right,
  // and the walk over all nodes is saved.
  if (move.first_row == raw_integer(L, self, "top_count")) return;
  set_raw_integer(L, self, "top_count", move.first_row);
  refresh(L, self);
}

// ---- measuring ----------------------------------------------------------------------

void set_viewport(lua_State* L, int self, double height, lua_Integer capacity) {
  set_raw_number(L, self, "ui_height", height);
  set_raw_integer(L, self, "capacity", capacity);
  set_raw_integer(L, self, "top_count", 0);
}

// Runs a frame after data_setter and replaces the assumed height with that of the tree's `ui`.
// This is also what puts freshly set data on screen, since data_setter itself doesn't refresh.
int measure(lua_State* L) {
  const int self = lua_upvalueindex(1);
  kit::Rect rect;
  push_raw(L, self, "ui");
  const bool known = kit::rect_of(L, -1, rect);
  lua_pop(L, 1);
  std::optional<std::int64_t> capacity;
  if (known) capacity = new_tree::capacity_for(rect.h);
  double height = rect.h;
  // Empty when the rectangle can't be had, and also when capacity_for gives nothing for its
  // height. Both cases are logged and go on with 1200, so that rows appear anyway.
  if (!capacity) {
    framework::log_line(L, host::Level::error, "tree_ui: error in getting ui's height");
    height = kUnmeasured;
    capacity = new_tree::capacity_for(height);
  }
  set_viewport(L, self, height, *capacity);
  refresh(L, self);
  return 0;
}

int refresh_later(lua_State* L) {
  refresh(L, lua_upvalueindex(1));
  return 0;
}

// ---- pointer ------------------------------------------------------------------------

// Handlers of the tree's controls; upvalue 1 is the tree.
int tree_real_click(lua_State* L) {
  clear_select(L, lua_upvalueindex(1), true);
  return 0;
}

// The flag set here and dropped by tree_leave is one of the two conditions under which wheel
// accepts a step.
int tree_enter(lua_State* L) {
  set_flag(L, lua_upvalueindex(1), "hovering", true);
  return 0;
}

int tree_leave(lua_State* L) {
  set_flag(L, lua_upvalueindex(1), "hovering", false);
  return 0;
}

int slider_enter(lua_State* L) {
  show_knob(L, lua_upvalueindex(1), true);
  return 0;
}

int slider_leave(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // During a drag the pointer may leave the narrow column; the knob then stays visible until
  // knob_click ends the drag.
  if (!raw_flag(L, self, "dragging_slider")) show_knob(L, self, false);
  return 0;
}

double pointer_y(lua_State* L) { return host::ScriptState::of(L).services().screen.mouse().y; }

// Starts a drag. `start_y` must be set here, as pointer_moved measures its first step from it.
int knob_down(lua_State* L) {
  const int self = lua_upvalueindex(1);
  set_flag(L, self, "dragging_slider", true);
  show_knob(L, self, true);
  set_raw_number(L, self, "start_y", pointer_y(L));
  return 0;
}

int knob_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  set_flag(L, self, "dragging_slider", false);
  show_knob(L, self, false);
  return 0;
}

// "鼠标-移动".
int pointer_moved(lua_State* L) {
  const int self = lua_upvalueindex(1);
  if (!raw_flag(L, self, "dragging_slider") || removed(L, self)) return 0;
  const double y = pointer_y(L);
  const double by = y - raw_number(L, self, "start_y");
  // The reference point follows the pointer, so each event adds its own step: pressed at 100 and
  // moved to 104, then 110, the knob gets 4 and then 6, not 4 and 10.
  set_raw_number(L, self, "start_y", y);
  move_knob(L, self, by);
  return 0;
}

// The editor's wheel step: (amount, buttons, qualifiers, window).
int wheel(lua_State* L) {
  const int self = lua_upvalueindex(1);
  if (removed(L, self)) return 0;
  // Either sign will do: the tree's own hover flag, or a row that has reported itself as hovered.
  // Otherwise the step belongs to something else in the editor.
  if (!raw_flag(L, self, "hovering")) {
    const bool over_row = push_raw(L, self, "hovering_node") != LUA_TNIL;
    lua_pop(L, 1);
    if (!over_row) return 0;
  }
  // The strict type test turns away numeric strings, and the finite test keeps NaN and infinity
  // out of `knob_offset`, where each later step would build on them.
  if (lua_type(L, 1) != LUA_TNUMBER) return 0;
  const double amount = lua_tonumber(L, 1);
  if (!std::isfinite(amount)) return 0;
  show_knob(L, self, true);
  // Negated, so a positive amount reduces the offset and goes towards the first node.
  move_knob(L, self, -amount * kWheelStep);
  return 0;
}

int theme_changed(lua_State* L) {
  set_knob_colour(L, lua_upvalueindex(1));
  return 0;
}

// ---- the search ---------------------------------------------------------------------

// Closes the nodes that the search opened, and forgets them.
void close_opened(lua_State* L, int self) {
  const int opened = push_list(L, self, "status_map");
  lua_pushnil(L);
  while (lua_next(L, opened) != 0) {
    // Drops the value and leaves the key, which is the node itself. The key must stay on top
    // because lua_next continues from it.
    lua_pop(L, 1);
    set_node_flag(L, -1, "real_expand", false);
  }
  lua_newtable(L);
  set_raw(L, self, "status_map");
  lua_pop(L, 1);
}

int search_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  // An empty string, nil or any other type is no search: the code below then merely ends the
  // current one and shows the whole tree.
  const bool text = lua_type(L, 1) == LUA_TSTRING && lua_rawlen(L, 1) > 0;
  const bool predicate = lua_isfunction(L, 1);
  if (text) {
    // A broken pattern is refused before anything changes.
    if (auto error = text_pattern::pattern_error(lua::to_view(L, 1))) lua::raise(L, *error);
  }
  // The last search is undone before the next begins, so that its opened nodes don't pass for
  // nodes that were open already and remain open for good.
  close_opened(L, self);
  // Cleared before the new search runs; if that fails, the refresh on the error path already draws
  // from the root table.
  lua_pushnil(L);
  set_raw(L, self, "searched_nodes");
  if (text || predicate) {
    push_list(L, self, "root_node");  // 2
    if (text) {
      text_pattern::push_find(L);  // 3
    } else {
      lua_pushvalue(L, 1);
    }
    lua_newtable(L);                                // 4: the result
    const int opened = push_list(L, self, "status_map");  // 5
    // Argument 1 is the pattern for a text search; 0 tells the walk that slot 3 holds a predicate,
    // to be called with the node itself.
    if (!new_tree::search(L, 2, 3, text ? 1 : 0, 4, opened)) {
      // The error ends the search: what it opened closes, the whole tree shows.
      close_opened(L, self);
      refresh(L, self);
      // search left the error on top, and close_opened and refresh both restore the stack, so it
      // is still there to be raised again.
      lua_error(L);
    }
    lua_pushvalue(L, 4);
    set_raw(L, self, "searched_nodes");
  }
  refresh(L, self);
  return 0;
}

// ---- props --------------------------------------------------------------------------

int data_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  if (!lua_istable(L, 1)) {
    // Anything but a table becomes an empty tree, so prepare and the later walks can count on a
    // table.
    lua_newtable(L);
    lua_replace(L, 1);
  }
  // Writes levels, parent links and missing `show` fields into the caller's own table; no copy is
  // made.
  new_tree::prepare(L, 1);
  lua_pushvalue(L, 1);
  set_raw(L, self, "root_node");
  set_viewport(L, self, kUnmeasured, *new_tree::capacity_for(kUnmeasured));
  // The rectangle is read in the next frame. Until then the assumed height stands, and
  // `showed_nodes` still holds the former nodes.
  select::next_frame(L, self, lua::fn<measure>);
  lua_settop(L, 1);
  // The table goes back as the setter's result, so for an argument of another type the result is
  // the empty table made above.
  return 1;
}

// Writes `reset` to the row that shows the node at `node`, if one does.
void reset_row_of(lua_State* L, int self, int node) {
  node = lua_absindex(L, node);
  const int showed = push_list(L, self, "showed_nodes");
  // Compares by identity and stops at the first match; a node outside the window has no row and
  // nothing happens.
  for (lua_Integer i = 1; lua_rawgeti(L, showed, i) != LUA_TNIL; ++i) {
    const bool same = lua_rawequal(L, -1, node) != 0;
    lua_pop(L, 1);
    if (same) {
      lua_pushboolean(L, 1);
      write_row(L, self, "row_reset", i);
      break;
    }
  }
  lua_settop(L, showed - 1);
}

int add_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  // The empty table that define gives as initial value ends at the checks here, since it has
  // neither `node` nor `parent`.
  if (!lua_istable(L, 1)) return 0;
  lua_getfield(L, 1, "node");    // 2
  lua_getfield(L, 1, "parent");  // 3
  if (!lua_istable(L, 2) || !lua_istable(L, 3)) return 0;
  // Length before the new child goes in, kept because 0 means that the parent has just turned from
  // a leaf into a branch.
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, 3));
  lua_pushvalue(L, 2);
  lua_rawseti(L, 3, n + 1);
  lua_pushliteral(L, "parent");
  lua_pushvalue(L, 3);
  lua_rawset(L, 2);
  lua_pushliteral(L, "node_level");
  lua_rawget(L, 3);
  // The node sits one level below its parent: under level 2 it gets 3. A parent without a finite
  // level counts as -1, as the root does, which gives the node 0.
  double level = -1;
  if (lua_type(L, -1) == LUA_TNUMBER && std::isfinite(lua_tonumber(L, -1))) level = lua_tonumber(L, -1);
  lua_pop(L, 1);
  lua_pushliteral(L, "node_level");
  lua::push_number(L, level + 1);
  lua_rawset(L, 2);
  // A child of a hidden or closed parent changes nothing on screen, so the walk is skipped.
  if (node_flag(L, 3, "show") && node_flag(L, 3, "real_expand")) refresh(L, self);
  // The first child changes how the parent itself is to be drawn, even while it is closed, so its
  // row gets a reset whether or not the tree was refreshed.
  if (n == 0) reset_row_of(L, self, 3);
  return 0;
}

int remove_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  if (!lua_istable(L, 1)) return 0;
  lua_getfield(L, 1, "node");  // 2
  if (lua_isnil(L, 2)) return 0;
  push_list(L, self, "root_node");  // 3
  // The node's fields survive its removal from the list, so `show` can still be read to decide
  // whether a refresh is due.
  if (new_tree::remove(L, 3, 2) && node_flag(L, 2, "show")) refresh(L, self);
  return 0;
}

// The value is ignored; any write to `reset` refreshes the tree.
int reset_setter(lua_State* L) {
  refresh(L, kit::setter_self());
  return 0;
}

void style_to_rows(lua_State* L, int self) {
  self = lua_absindex(L, self);
  kit::push_prop(L, self, "style");
  // A private copy for bind_rows, which gives it to the rows at each later refresh; the loop below
  // brings the rows in use up to date now.
  set_raw(L, self, "style");
  const lua_Integer n = row_count(L, self);
  for (lua_Integer i = 1; i <= n; ++i) {
    push_raw(L, self, "style");
    write_row(L, self, "row_style", i);
  }
}

int style_setter(lua_State* L) { return select::style_value(L, style_to_rows); }

// bind_rows reads `is_focus` back from the props, so the refresh waits a frame instead of running
// inside the setter of that prop.
int focus_setter(lua_State* L) {
  select::next_frame(L, kit::setter_self(), lua::fn<refresh_later>);
  return 0;
}

int selected_response_setter(lua_State* L) {
  lua_settop(L, 1);
  if (!lua_isfunction(L, 1)) return 0;
  // Writing a function here is a query: it is called at once with the live list, not a copy. A
  // receiver that keeps it will see it emptied and refilled as the selection changes.
  push_list(L, kit::setter_self(), "selected_nodes");
  lua_call(L, 1, 0);
  return 0;
}

// ---- template -----------------------------------------------------------------------

void set_handler(lua_State* L, int self, const char* event, lua_CFunction handler) {
  select::set_handler(L, self, "event", event, handler);
}

void push_row_node_template(lua_State* L) {
  host::ScriptState::of(L).load_module(L, module_names::new_tree_component);
  kit::component_node(L, -1);
  lua_remove(L, -2);
  // Room for the five props and eight events, each bound to its "row_" field on the tree: `data`
  // follows `row_data`, `on_drop` follows `row_on_drop`.
  lua_createtable(L, 0, 13);
  for (const char* prop : {"is_focus", "data", "reset", "style", "status"}) {
    lua::push(L, row_field(prop));
    lua_setfield(L, -2, prop);
  }
  for (const char* event : kRowEvents) {
    lua::push(L, row_field(event));
    lua_setfield(L, -2, event);
  }
  lua_setfield(L, -2, "bind");
}

// Builds the nodes on the stack from the outside in. add_child puts the top node into the one
// beneath it, so each call closes one level, and the root alone is left for define to store.
void push_template(lua_State* L, int self) {
  kit::node(L, "panel");  // the root
  lua_pushstring(L, "new_tree");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_text_in(L, "layout", "direction", "row");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "clip");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "static");
  set_handler(L, self, "on_real_click", lua::fn<tree_real_click>);
  set_handler(L, self, "on_mouse_enter", lua::fn<tree_enter>);
  set_handler(L, self, "on_mouse_leave", lua::fn<tree_leave>);

  kit::node(L, "panel");  // the rows
  lua_pushstring(L, "new_tree_rows");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_text_in(L, "layout", "col_content", "start");
  // No rows to begin with; bind_rows sets the number through `rows`.
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  kit::bind_to(L, "array", "rows");
  push_row_node_template(L);
  kit::add_child(L);
  // The call before puts the row node into the rows panel, and this one puts that panel into the
  // root.
  kit::add_child(L);

  kit::node(L, "panel");  // the slider column
  lua_pushstring(L, "new_tree_slider");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", 10);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "static");
  set_handler(L, self, "on_mouse_enter", lua::fn<slider_enter>);
  set_handler(L, self, "on_mouse_leave", lua::fn<slider_leave>);

  kit::node(L, "panel");  // the knob
  lua_pushstring(L, "new_tree_knob");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", kUnmeasured);
  kit::set_text_in(L, "layout", "row_self", "start");
  kit::set_text_in(L, "layout", "col_self", "start");
  lua_pushboolean(L, 0);
  // Hidden until show_knob writes `knob_show`.
  lua_setfield(L, -2, "show");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "static");
  kit::bind_to(L, "show", "knob_show");
  kit::bind_to(L, "layout.height", "knob_height");
  kit::bind_to(L, "layout.position", "knob_position");
  set_handler(L, self, "on_mouse_down", lua::fn<knob_down>);
  set_handler(L, self, "on_click", lua::fn<knob_click>);
  kit::library_node(L, module_names::round_corner);
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "radius");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::bind_props(L, {{"color", "knob_color"}});
  // Three levels close here: the rounded body into the knob, the knob into the slider column, the
  // column into the root.
  kit::add_child(L);
  kit::add_child(L);
  kit::add_child(L);
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // The tree's own state, in place before the initial values are written
  // so that every initial value acts as a later write would.
  for (const char* list : {"selected_index", "selected_nodes", "status_map", "showed_nodes", "row_handlers"}) {
    lua_newtable(L);
    set_raw(L, 1, list);
  }
  set_viewport(L, 1, kUnmeasured, *new_tree::capacity_for(kUnmeasured));
  set_raw_integer(L, 1, "total_count", 0);
  set_raw_integer(L, 1, "row_count", 0);
  set_raw_number(L, 1, "knob_offset", 0);
  set_raw_number(L, 1, "knob_height", kUnmeasured);
  // Same default as the `style` prop, so bind_rows has a style to hand out even before that prop's
  // setter has run.
  lua_pushstring(L, "color_primary");
  set_raw(L, 1, "style");

  lua_createtable(L, 0, 18);
  const int props = lua_gettop(L);
  lua_newtable(L);
  // First, so that the measurement is queued before the refresh that
  // `is_focus` queues: the first rows are made for the measured height.
  kit::add_prop(L, 1, props, "data", lua::fn<data_setter>, -1);
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "is_focus", lua::fn<focus_setter>);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "add", lua::fn<add_setter>);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "remove", lua::fn<remove_setter>);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "selected_response", lua::fn<selected_response_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "search", lua::fn<search_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "reset", lua::fn<reset_setter>);
  for (const char* event : kTreeEvents) {
    basic::push_event_prop(L);
    lua_setfield(L, props, event);
  }
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

// Connects an instance to the world outside its template: mouse moves, the editor's wheel and
// theme changes.
int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushcfunction(L, lua::fn<framework::events::event_register>);
  framework::push_game_facade(L);
  lua_pushstring(L, "鼠标-移动");
  // The tree becomes the closure's single upvalue, which pointer_moved reads as itself. The call
  // then has three arguments: the facade, the event's name and the closure.
  lua_pushvalue(L, 1);
  lua::push<pointer_moved>(L, 1);
  lua_call(L, 3, 1);
  // The registration's result goes to auto_remove together with the tree; the wheel handler below
  // takes the same way.
  select::auto_remove(L, 1);
  lua_pushvalue(L, 1);
  lua::push<wheel>(L, 1);
  editor::push_wheel_handler(L, -1);
  // Drops the bare closure from under the handler that was made from it, leaving the handler on
  // top for auto_remove.
  lua_remove(L, -2);
  select::auto_remove(L, 1);
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  // Sets the first colour; theme_changed repeats the same step later.
  set_knob_colour(L, 1);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {nullptr, nullptr},
};

}  // namespace

// The check comes before anything is defined, so outside the editor the module's value is false
// and none of the code that needs the editor's wheel or buttons is reached.
int open_new_tree(lua_State* L) {
  if (!editor::present(L)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  return kit::open_on_basic(L, &kTree, "appui_new_tree", kOperations);
}

}  // namespace controls
