// One node of the recursive tree: its row (arrow and row content) and the
// container of its child nodes, which are bound to the node's children only
// when it opens with data they do not show yet.
#include <cmath>

#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/tree/tree_kit.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::tree {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::set_raw;

// Turns a node's props into bind values for its row, and opens, filters or searches its subtree by
// writing rows of bind values that the child nodes take as props. A write of c_data, c_filter or
// c_path thus runs the child's setter, which repeats the work one level down. Children are built
// late: new data sets data_changed, and the next opening clears it and writes the rows. The tree
// has to arrive before the data, because its setter makes the row content that the data is written
// into; pointer events go straight to the tree's functions.
void set_flag(lua_State* L, int self, const char* field, bool on) {
  lua_pushboolean(L, on);
  set_raw(L, self, field);
}

// Pushes the node's table (a fresh empty one stands in for anything else).
void push_data(lua_State* L, int self) {
  kit::push_prop(L, self, "data");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
  }
}

// A node's table is also the list of its children: {text = "a", x, y} counts 2. The raw length
// ignores any __len.
lua_Integer child_count(lua_State* L, int self) {
  push_data(L, self);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
  lua_pop(L, 1);
  return n;
}

// The prop as a whole number of pixels or levels: 0 for anything that is
// not a finite number, bounded on both sides.
double number_prop(lua_State* L, int self, const char* name) {
  kit::push_prop(L, self, name);
  // A numeric string counts as 0, and so does infinity, while 2e6 is cut to 1e6.
  double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  if (!std::isfinite(value)) value = 0;
  return value < -1e6 ? -1e6 : (value > 1e6 ? 1e6 : value);
}

void push_tree(lua_State* L, int self) { kit::push_prop(L, self, "tree"); }

bool tree_flag(lua_State* L, int self, const char* name) {
  push_tree(L, self);
  const bool on = lua_istable(L, -1) && kit::prop_flag(L, -1, name);
  lua_pop(L, 1);
  return on;
}

// The open state a node takes from its table: its `expand` when true, else
// the tree's `default_expand`.
bool wanted_open(lua_State* L, int self) {
  push_data(L, self);
  lua_getfield(L, -1, "expand");
  const bool expand = lua_toboolean(L, -1) != 0;
  lua_pop(L, 2);
  return expand || tree_flag(L, self, "default_expand");
}

// The arrow: a leaf's transparent image when the tree's `leaf_no_icon`
// holds, else the `open` or `close` image of the tree's `arrow_icon`.
void set_icon_style(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const int top = lua_gettop(L);
  if (child_count(L, self) == 0 && tree_flag(L, self, "leaf_no_icon")) {
    lua_pushstring(L, "image/transparent.png");
  } else {
    push_tree(L, self);
    if (lua_istable(L, -1) && push_raw(L, -1, "row_style") == LUA_TTABLE &&
        lua_getfield(L, -1, "arrow_icon") == LUA_TTABLE) {
      lua_getfield(L, -1, node_open(L, self) ? "open" : "close");
    } else {
      lua_pushnil(L);
    }
    // The chain above stops at the first missing table and so leaves two to four values. The last
    // one, image or nil, is moved to the first slot and the rest are dropped.
    lua_replace(L, top + 1);
    lua_settop(L, top + 1);
  }
  kit::write_change(L, self, "arrow_image");
}

void set_theme(lua_State* L, int self) {
  select::push_theme(L, "icon_color_secondary");
  kit::write_change(L, self, "arrow_color");
}

// The first control named `name` at or below `control`, breadth first over a
// bounded number of controls; pushes it or nil.
void push_named(lua_State* L, int control, const char* name) {
  control = lua_absindex(L, control);
  lua_newtable(L);  // the queue
  const int queue = lua_gettop(L);
  lua_pushvalue(L, control);
  lua_rawseti(L, queue, 1);
  lua_Integer head = 1, tail = 1;
  while (head <= tail && head <= 64) {
    lua_rawgeti(L, queue, head++);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      continue;
    }
    if (push_raw(L, -1, "name") == LUA_TSTRING && lua::to_text(L, -1) == name) {
      lua_pop(L, 1);
      lua_remove(L, queue);
      return;
    }
    lua_pop(L, 1);
    if (push_raw(L, -1, "child") == LUA_TTABLE) {
      const auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
      // The cap on tail keeps the queue at 64 entries, so a wide or cyclic set of controls cannot
      // make the search run on.
      for (lua_Integer i = 1; i <= n && tail < 64; ++i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, queue, ++tail);
      }
    }
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
  lua_pushnil(L);
}

// ---- props -----------------------------------------------------------------------

// The first `tree`: the row content, made from the tree's `tree_content`
// and appended to the row after the arrow.
int tree_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  // The flag is set only once there is a tree and a control, so a write that comes too early
  // leaves the content to a later one. After that, a new tree does not rebuild it.
  if (raw_flag(L, self, "content_made") || !lua_istable(L, 1) || !kit::has_control(L, self)) return 0;
  set_flag(L, self, "content_made", true);
  kit::push_prop(L, 1, "tree_content");
  if (!lua_istable(L, -1)) return 0;
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, self);
  lua_setfield(L, -2, "tree_node");
  lua_createtable(L, 0, 3);
  // Each content prop is bound to a value of the same name, which the node writes through
  // content_bind in data_setter, node_set_open and node_set_status.
  for (const char* name : {"data", "open", "status"}) {
    lua_pushstring(L, name);
    lua_setfield(L, -2, name);
  }
  lua_setfield(L, -2, "bind");
  lua_call(L, 1, 1);  // the handle marks the record as its template
  push_raw(L, self, "ui");
  // The content must go into the control that directly holds the arrow, so that control is found
  // through the arrow's parent.
  push_named(L, -1, "tree_node_icon");
  lua_remove(L, -2);
  if (lua_istable(L, -1)) {
    push_raw(L, -1, "parent");
    set_raw(L, self, "row_ui");
  }
  lua_pop(L, 1);
  select::create_tree(L, self, "content_ui", "content_bind", "row_ui");
  return 0;
}

int data_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  // Indentation is worked out for the first data only: indent 16 at level 2 gives a left margin of
  // 32. Level and indent must therefore be written before data.
  if (!raw_flag(L, self, "had_data")) {
    set_flag(L, self, "had_data", true);
    lua_createtable(L, 0, 4);
    lua::push_number(L, number_prop(L, self, "indent") * number_prop(L, self, "level"));
    lua_setfield(L, -2, "left");
    kit::write_change(L, self, "icon_margin");
    set_icon_style(L, self);
  }
  // Set before node_set_open, which builds the children at once if the node is to be open and
  // otherwise leaves the flag standing.
  set_flag(L, self, "data_changed", true);
  push_data(L, self);
  const int data = lua_gettop(L);
  lua_pushvalue(L, data);
  kit::write_held_bind(L, self, "content_bind", "data");
  lua_pushboolean(L, 1);
  kit::write_change(L, self, "node_show");
  node_set_open(L, self, wanted_open(L, self));
  // Leads from the caller's table back to its node. The weak values keep the data from holding the
  // node alive, so the entry can be gone after a collection.
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, self);
  lua_rawseti(L, -2, 1);
  if (framework::push_kept_metatable(L, "appui_tree_weak_node")) {
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
  }
  lua_setmetatable(L, -2);
  lua_setfield(L, data, "weak_node");
  return 0;
}

// filter: false (none), nil or 0 (hidden), or a list of the children's
// filters.
int filter_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  if (lua_isboolean(L, 1) && !lua_toboolean(L, 1)) {
    lua_pushboolean(L, 1);
    kit::write_change(L, self, "node_show");
    node_set_open(L, self, wanted_open(L, self));
    // A flag still set here means the node stayed closed with data its children do not show yet,
    // and their rows are left alone. Otherwise the count comes from the rows bound, not from the
    // data.
    if (!raw_flag(L, self, "data_changed")) {
      kit::read_bind(L, self, "array");
      const lua_Integer rows = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
      lua_pop(L, 1);
      for (lua_Integer i = 1; i <= rows; ++i) {
        lua_pushboolean(L, 0);
        kit::write_row(L, self, "c_filter", i);
      }
    }
    return 0;
  }
  // A filter of true ends up here as well and hides the node. The open state is left as it was.
  if (!lua_istable(L, 1)) {
    lua_pushboolean(L, 0);
    kit::write_change(L, self, "node_show");
    return 0;
  }
  lua_pushboolean(L, 1);
  kit::write_change(L, self, "node_show");
  // lua_next finds an entry at any key, where a length could miss a list such as {[3] = false}. An
  // empty table shows the node itself, closed, and passes nothing down.
  lua_pushnil(L);
  const bool has_entry = lua_next(L, 1) != 0;
  if (has_entry) lua_pop(L, 2);
  node_set_open(L, self, has_entry);
  if (!has_entry) return 0;
  const lua_Integer n = child_count(L, self);
  for (lua_Integer i = 1; i <= n; ++i) {
    // With three children and {[2] = false}, children 1 and 3 get 0 and hide while child 2 is
    // shown in full. The node was opened first so that these rows exist.
    if (lua_rawgeti(L, 1, i) == LUA_TNIL) {
      lua_pop(L, 1);
      lua_pushinteger(L, 0);
    }
    kit::write_row_always(L, self, "c_filter", i);
  }
  return 0;
}

// select_node_path: the path below this node to the target, the target
// first; empty when this node is the target.
int path_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  if (!lua_istable(L, 1)) return 0;
  const auto depth = static_cast<lua_Integer>(lua_rawlen(L, 1));
  push_tree(L, self);
  const int tree = lua_gettop(L);
  if (!lua_istable(L, tree)) return 0;
  if (depth == 0) {
    tree_select_clicked(L, tree, self);
    return 0;
  }
  // Opening comes first, since it builds the child that is to receive the shortened path.
  node_set_open(L, self, true);
  // The path runs from the target up to the nearest child: for {t, b, a} this node looks for a and
  // hands it {t, b}; a hands {t} to b, b hands {} to t, and t selects itself.
  lua_rawgeti(L, 1, depth);
  const int next = lua_gettop(L);
  push_data(L, self);
  const int data = lua_gettop(L);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, data));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, data, i);
    // Compares identity, so the path must hold the very tables of the data. If none matches, the
    // walk ends with this node open and no selection made.
    const bool found = lua_rawequal(L, -1, next) != 0;
    lua_pop(L, 1);
    if (!found) continue;
    lua_createtable(L, static_cast<int>(depth - 1), 0);
    for (lua_Integer j = 1; j < depth; ++j) {
      lua_rawgeti(L, 1, j);
      lua_rawseti(L, -2, j);
    }
    kit::write_row_always(L, self, "c_path", i);
    break;
  }
  return 0;
}

// ---- pointer ----------------------------------------------------------------------

template <int What>
int row_event(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // Gives index 1 a value, nil without an argument; the 1 passed below is that stack index and not
  // a button.
  lua_settop(L, 1);
  push_tree(L, self);
  const int tree = lua_gettop(L);
  if (!lua_istable(L, tree)) return 0;
  switch (What) {
    case 0: tree_press(L, tree, self, 1); break;
    case 1: tree_click(L, tree, self, 1); break;
    case 2: tree_double_click(L, tree, self); break;
    case 3: tree_icon_click(L, tree, self, 1); break;
    case 4: tree_enter(L, tree, self); break;
    default: tree_leave(L, tree, self); break;
  }
  return 0;
}

// ---- operations ---------------------------------------------------------------------

int set_status_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const char* status = luaL_optstring(L, 2, "default");
  node_set_status(L, 1, status);
  return 0;
}

int set_open_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  node_set_open(L, 1, lua_toboolean(L, 2) != 0);
  return 0;
}

void push_child_template(lua_State* L) {
  // The node's own type is the template of its children, which makes the tree recursive. It ends
  // because the container starts with an array of 0 and gets rows only when a node opens. On the
  // left are the child's props, on the right the bind values this node writes row by row.
  push_type(L, Type::node);
  kit::component_node(L, -1);
  lua_remove(L, -2);
  kit::bind_props(L, {{"parent", "c_parent"},
                      {"tree", "c_tree"},
                      {"level", "c_level"},
                      {"indent", "c_indent"},
                      {"data", "c_data"},
                      {"filter", "c_filter"},
                      {"select_node_path", "c_path"}});
}

void push_template(lua_State* L, int self) {
  kit::node(L, "panel");
  lua_pushstring(L, "tree_node");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_to(L, "show", "node_show");

  kit::library_node(L, module_names::round_corner);  // the row
  lua_pushstring(L, "tree_node_row");
  lua_setfield(L, -2, "name");
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "radius");
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_props(L, {{"color", "row_color"}});
  select::set_handler(L, self, "event", "on_mouse_down", lua::fn<row_event<0>>);
  select::set_handler(L, self, "event", "on_click", lua::fn<row_event<1>>);
  select::set_handler(L, self, "event", "on_double_click", lua::fn<row_event<2>>);
  select::set_handler(L, self, "event", "on_mouse_enter", lua::fn<row_event<4>>);
  select::set_handler(L, self, "event", "on_mouse_leave", lua::fn<row_event<5>>);
  kit::node(L, "panel");  // the arrow
  lua_pushstring(L, "tree_node_icon");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", 24);
  kit::set_in(L, "layout", "height", 24);
  kit::bind_to(L, "layout.margin", "icon_margin");
  kit::bind_to(L, "image", "arrow_image");
  kit::bind_to(L, "color", "arrow_color");
  select::set_handler(L, self, "event", "on_click", lua::fn<row_event<3>>);
  kit::add_child(L);
  kit::add_child(L);  // the row

  kit::node(L, "panel");  // the children
  lua_pushstring(L, "tree_node_children");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "show");
  kit::bind_to(L, "show", "children_show");
  kit::bind_to(L, "clip", "children_clip");
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  kit::bind_to(L, "array", "array");
  push_child_template(L);
  kit::add_child(L);
  kit::add_child(L);
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 8);
  const int props = lua_gettop(L);
  for (const char* name : {"level", "indent", "parent"}) {
    lua_pushnil(L);
    kit::add_prop(L, 1, props, name, nullptr);
  }
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "tree", lua::fn<tree_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "data", lua::fn<data_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "filter", lua::fn<filter_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "select_node_path", lua::fn<path_setter>);
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

}  // namespace

bool node_open(lua_State* L, int node) { return raw_flag(L, node, "is_open"); }

void node_set_status(lua_State* L, int node, const char* status) {
  node = lua_absindex(L, node);
  // Without a control nothing is recorded, not even the status field.
  if (!kit::has_control(L, node)) return;
  const std::string_view which = status;
  if (which == "selected") {
    push_tree(L, node);
    push_style_colour(L, -1);
    lua_remove(L, -2);
  } else if (which == "hover") {
    select::push_theme(L, "background_color3");
  } else {
    push_data(L, node);
    lua_getfield(L, -1, "default_color");
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_pushstring(L, "rgba(0,0,0,0)");
    }
  }
  kit::write_change(L, node, "row_color");
  lua_pushstring(L, status);
  kit::write_held_bind(L, node, "content_bind", "status");
  lua_pushstring(L, status);
  set_raw(L, node, "status");
}

void node_set_open(lua_State* L, int node, bool open) {
  node = lua_absindex(L, node);
  // Stored before anything else, because set_icon_style at the end picks the arrow's image by it.
  set_flag(L, node, "is_open", open);
  lua_pushboolean(L, open);
  kit::write_held_bind(L, node, "content_bind", "open");
  push_data(L, node);
  const int data = lua_gettop(L);
  lua_pushboolean(L, open);
  // The state is written into the caller's table, where wanted_open finds it when the same data is
  // bound again.
  lua_setfield(L, data, "expand");
  lua_pushboolean(L, open);
  kit::write_change(L, node, "children_show");
  if (open && raw_flag(L, node, "data_changed")) {
    set_flag(L, node, "data_changed", false);
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, data));
    lua_pushboolean(L, n > 2);
    kit::write_change(L, node, "children_clip");
    // The count goes out before the row values, so that there is a row for each write below.
    lua_pushinteger(L, n);
    kit::write_change(L, node, "array");
    push_tree(L, node);
    const int tree = lua_gettop(L);
    const double level = number_prop(L, node, "level") + 1;
    // A node at level 198 may still open children at 199; one at 199 with children raises the
    // error. This also stops data that contains itself when default_expand opens every level.
    if (n > 0 && level >= kDeepestNodes) luaL_error(L, "tree data nested too deeply");
    const double indent = number_prop(L, node, "indent");
    // c_data goes last, as its write runs the child's data_setter, which reads tree, level and
    // indent and may open the child in turn, coming back here one level deeper.
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_pushvalue(L, node);
      kit::write_row(L, node, "c_parent", i);
      lua_pushvalue(L, tree);
      kit::write_row(L, node, "c_tree", i);
      lua::push_number(L, level);
      kit::write_row(L, node, "c_level", i);
      lua::push_number(L, indent);
      kit::write_row(L, node, "c_indent", i);
      lua_rawgeti(L, data, i);
      kit::write_row_always(L, node, "c_data", i);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  set_icon_style(L, node);
}

const luaL_Reg kNodeOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<kit::themed_init<set_theme>>},
    {"set_status", lua::fn<set_status_method>},
    {"set_open", lua::fn<set_open_method>},
    {"set_icon_style", lua::fn<kit::operation<set_icon_style>>},
    {"set_theme", lua::fn<kit::operation<set_theme>>},
    {nullptr, nullptr},
};

}  // namespace controls::tree
