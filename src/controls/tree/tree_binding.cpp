// The recursive tree: a scrolling column of top-level nodes over the
// caller's node tables, single selection, filtering by a search, selection
// from outside with scrolling to the row, and marking rows by text. Every
// walk over the caller's tables is a loop over an explicit stack, bounded
// in depth and refusing a table met again below itself.
#include "controls/tree/tree_binding.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/tree/tree_kit.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::tree {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::set_raw;

// Keys for the kept values: the three types and the table that holds them. They are told apart by
// address, not by their value.
const char kTree = 0, kNode = 0, kContent = 0, kSet = 0;

void set_flag(lua_State* L, int self, const char* field, bool on) {
  lua_pushboolean(L, on);
  set_raw(L, self, field);
}

// Pushes the tree's top-level list, kept when `data` was set.
void push_list(lua_State* L, int self) {
  // Leaves a table on the stack in both cases. The empty one is not stored, so changes to it would
  // be lost.
  if (push_raw(L, self, "node_list") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
  }
}

// Pushes the event payload {ui = the tree's control, data, parent_data}.
void push_payload(lua_State* L, int self, int node) {
  node = lua_absindex(L, node);
  select::push_ui_payload(L, self);
  // Pushes two values, the data and above it the parent's data, so the upper one is stored first,
  // with the payload at -3.
  push_node_data(L, node);
  lua_setfield(L, -3, "parent_data");
  lua_setfield(L, -2, "data");
}

void raise_node_event(lua_State* L, int self, int node, const char* event, int mouse) {
  self = lua_absindex(L, self);
  // 0 stands for no mouse argument. Other indices are made absolute before the payload shifts the
  // stack.
  mouse = mouse == 0 ? 0 : lua_absindex(L, mouse);
  push_payload(L, self, node);
  if (mouse != 0) {
    lua_pushvalue(L, mouse);
    lua_setfield(L, -2, "mouse");
  }
  select::raise(L, self, event);
}

// ---- walks over the caller's tables ---------------------------------------------

// A depth-first walk from the list at `list`, a node before its children:
// `visit` gets each node's stack index and returns whether to descend into
// it (and, through `stop`, whether to end the walk). The levels' lists
// stay on the stack; `path` holds the index reached at each level.
template <class Visit>
void walk(lua_State* L, int list, std::vector<lua_Integer>& path, Visit visit) {
  list = lua_absindex(L, list);
  const int top = lua_gettop(L);
  // Starts at 0 because the index is raised before use, which makes the first entry 1 as in Lua.
  path.assign(1, 0);
  lua_pushvalue(L, list);
  while (!path.empty()) {
    const int level = lua_gettop(L);
    // A node's children are its own array entries, so the table on top is both the node reached
    // last and the list being read.
    const lua_Integer i = ++path.back();
    // The list is used up: its table is popped, and the loop goes on in the parent's list, whose
    // index was kept in `path`.
    if (i > static_cast<lua_Integer>(lua_rawlen(L, level))) {
      lua_pop(L, 1);
      path.pop_back();
      continue;
    }
    lua_rawgeti(L, level, i);
    const int node = lua_gettop(L);
    if (!lua_istable(L, node)) {
      lua_pop(L, 1);
      continue;
    }
    bool stop = false;
    const bool descend = visit(node, stop);
    // Leaves `path` as it stands, so the caller can read where the walk stopped. A walk that runs
    // to its end leaves it empty.
    if (stop) break;
    if (descend && lua_rawlen(L, node) > 0) {
      // Compares only with the tables on the way down to this one. The same table in two separate
      // branches is allowed and is visited twice.
      for (int on_path = top + 1; on_path < node; ++on_path) {
        if (lua_rawequal(L, on_path, node)) luaL_error(L, "tree data contains itself");
      }
      if (path.size() >= static_cast<size_t>(kDeepestNodes)) luaL_error(L, "tree data nested too deeply");
      // Each level keeps one table on the stack, so a deep tree needs more room than Lua grants by
      // default.
      luaL_checkstack(L, 4, "tree data nested too deeply");
      path.push_back(0);
      continue;
    }
    // Removes the node along with anything the visitor left above it.
    lua_settop(L, level);
  }
  lua_settop(L, top);
}

bool text_equals(lua_State* L, int node, int text) {
  lua_getfield(L, node, "text");
  // The type test keeps numbers out: a node whose text is the number 5 does not equal "5".
  const bool same = lua_type(L, -1) == LUA_TSTRING && lua_rawequal(L, -1, text);
  lua_pop(L, 1);
  return same;
}

// Whether the node at `node` matches the search at `search` (a text or a
// function).
bool matches(lua_State* L, int node, int search) {
  // The predicate gets the caller's node table itself, and any result other than nil and false
  // counts as a match.
  if (lua_isfunction(L, search)) {
    lua_pushvalue(L, search);
    lua_pushvalue(L, node);
    lua_call(L, 1, 1);
    const bool yes = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return yes;
  }
  const std::string text = framework::field_text(L, node, "text");
  // A plain search, with case and without patterns: "ar" matches "Bar" but not "Art".
  return text.find(lua::to_text(L, search)) != std::string::npos;
}

// Pushes the filter of the node at `root`: the list of its children's
// filters when any child has one, else {} when it matches, else nil.
// Children come first, so the predicate runs only for nodes without a
// matching descendant.
void push_filter(lua_State* L, int root, int search) {
  root = lua_absindex(L, root);
  search = lua_absindex(L, search);
  const int top = lua_gettop(L);
  // Per level on the stack: the node, then its result list.
  struct Level {
    lua_Integer next = 0;
    bool any = false;
  };
  std::vector<Level> levels;
  // Each level takes two slots, the node and its result list, so the current node is at the top
  // minus one.
  lua_pushvalue(L, root);
  lua_newtable(L);
  levels.push_back({});
  while (true) {
    const int node = lua_gettop(L) - 1;
    // A reference into the vector, which push_back below may move; the loop restarts right after
    // that and fetches it anew.
    Level& at = levels.back();
    const lua_Integer i = ++at.next;
    if (i <= static_cast<lua_Integer>(lua_rawlen(L, node))) {
      lua_rawgeti(L, node, i);
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        continue;
      }
      // Steps by two to compare nodes only and to pass over the result lists between them.
      for (int on_path = top + 1; on_path < node + 2; on_path += 2) {
        if (lua_rawequal(L, on_path, -1)) luaL_error(L, "tree data contains itself");
      }
      if (levels.size() >= static_cast<size_t>(kDeepestNodes)) luaL_error(L, "tree data nested too deeply");
      luaL_checkstack(L, 4, "tree data nested too deeply");
      lua_newtable(L);
      levels.push_back({});
      continue;
    }
    // The node's own filter, left in place of the node and its list.
    if (at.any) {
      // Takes the node out from under its list, so one value is left where the pair stood.
      lua_remove(L, node);
    } else if (matches(L, node, search)) {
      lua_pop(L, 2);
      lua_newtable(L);
    } else {
      lua_pop(L, 2);
      lua_pushnil(L);
    }
    levels.pop_back();
    if (levels.empty()) break;  // the root's filter, at top + 1
    const int filter = lua_gettop(L);
    if (!lua_isnil(L, filter)) {
      levels.back().any = true;
      // `next` is still the child's index, so the filter keeps the child's position: when only the
      // third child matches, the list is {[3] = {}} with nothing at 1 and 2.
      lua_rawseti(L, filter - 1, levels.back().next);
    } else {
      lua_pop(L, 1);
    }
  }
}

// ---- selection -------------------------------------------------------------------------

void clear_select_node(lua_State* L, int self) {
  // Puts the old row back to its default look and forgets it. No event is raised.
  self = lua_absindex(L, self);
  if (push_raw(L, self, "selected_node") == LUA_TTABLE) node_set_status(L, -1, "default");
  lua_pop(L, 1);
  lua_pushnil(L);
  set_raw(L, self, "selected_node");
}

void click_node(lua_State* L, int self, int node) {
  self = lua_absindex(L, self);
  node = lua_absindex(L, node);
  // A second click on the selected node changes nothing and raises no `on_node_change`.
  if (is_selected(L, self, node)) return;
  node_set_status(L, node, "selected");
  // `selected_node` still holds the previous node here, as it is replaced only below.
  if (push_raw(L, self, "selected_node") == LUA_TTABLE) node_set_status(L, -1, "default");
  lua_pop(L, 1);
  lua_pushvalue(L, node);
  // Stored before the event, so a handler that asks for the selection sees the new node.
  set_raw(L, self, "selected_node");
  raise_node_event(L, self, node, "on_node_change", 0);
}

// Counts the nodes open to view, depth first, down to the target: k up to
// and including it, n in all.
void scroll_count(lua_State* L, int self, int target, lua_Integer& k, lua_Integer& n) {
  // Resolved before the list is pushed, because the caller passes -1.
  target = lua_absindex(L, target);
  push_list(L, self);
  std::vector<lua_Integer> path;
  n = 0;
  k = 0;
  walk(L, -1, path, [&](int node, bool&) {
    ++n;
    if (lua_rawequal(L, node, target)) k = n;
    // Only a boolean true counts as open. A target below a closed node is not reached, and k stays
    // 0.
    lua_getfield(L, node, "expand");
    const bool open = lua_isboolean(L, -1) && lua_toboolean(L, -1);
    lua_pop(L, 1);
    return open;
  });
  lua_pop(L, 1);
}

// Upvalues: the tree, the share.
int scroll_later(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(2));
  kit::write_bind(L, lua_upvalueindex(1), "scroll");
  return 0;
}

void set_select_node_or_text(lua_State* L, int self, int value) {
  self = lua_absindex(L, self);
  value = lua_absindex(L, value);
  const int kind = lua_type(L, value);
  // nil or any other kind of value clears the selection, whereas a text or table that is not found
  // leaves it alone, as the return at depth 0 shows.
  if (kind != LUA_TSTRING && kind != LUA_TTABLE) {
    clear_select_node(L, self);
    return;
  }
  // The target's path of tables, top-level first.
  push_list(L, self);
  const int list = lua_gettop(L);
  lua_newtable(L);
  const int found = lua_gettop(L);
  std::vector<lua_Integer> path;
  walk(L, list, path, [&](int node, bool& stop) {
    // A text takes the first match in depth-first order; a table has to be the very same one.
    if (kind == LUA_TSTRING ? text_equals(L, node, value) : lua_rawequal(L, node, value) != 0) {
      // The walk keeps the levels' tables on the stack: a copy of the list
      // just above `found`, then one node per level down to this one.
      lua_Integer depth = 0;
      for (int at = found + 2; at <= node; ++at) {
        lua_pushvalue(L, at);
        lua_rawseti(L, found, ++depth);
      }
      stop = true;
    }
    return true;
  });
  const auto depth = static_cast<lua_Integer>(lua_rawlen(L, found));
  if (depth == 0) {
    lua_settop(L, list - 1);
    return;
  }
  // The path handed down runs from the target up, without the top-level node.
  lua_createtable(L, static_cast<int>(depth - 1), 0);
  // For the path A, B, C the depth is 3 and the list becomes {C, B}. A is left out because its row
  // number already names it.
  for (lua_Integer j = 1; j < depth; ++j) {
    lua_rawgeti(L, found, depth - j + 1);
    lua_rawseti(L, -2, j);
  }
  const int handed = lua_gettop(L);
  // The walk stopped at the target, so the first index in `path` is the row of its top-level node.
  lua_Integer row = path.empty() ? 0 : path.front();
  lua_pushvalue(L, handed);
  // Written even when unchanged, so that selecting the same node again still reaches the row.
  kit::write_row_always(L, self, "c_path", row);
  lua_rawgeti(L, found, depth);
  lua_Integer k = 0, n = 0;
  scroll_count(L, self, -1, k, n);
  lua_pop(L, 1);
  lua_getfield(L, self, "safe_next");
  lua_pushvalue(L, self);
  lua_pushvalue(L, self);
  // The target's share of the open nodes, kept above 0 and at most 1: the third of nine gives 4 /
  // 10 = 0.4, and a target out of view gives 1 / (n + 1).
  lua::push_number(L, static_cast<double>(k + 1) / static_cast<double>(n + 1));
  lua_pushcclosure(L, lua::fn<scroll_later>, 2);
  // The two arguments are the tree and the closure; the second copy of the tree and the number
  // became upvalues. The scroll is thus written later, not during this call.
  lua_call(L, 2, 0);
  lua_settop(L, list - 1);
}

// ---- marking ------------------------------------------------------------------------------

void mark_rows(lua_State* L, int self, int text, bool mark) {
  self = lua_absindex(L, self);
  text = lua_absindex(L, text);
  // Covers the nil default of the two marking props, which marks nothing.
  if (lua_type(L, text) != LUA_TSTRING) return;
  kit::push_prop(L, self, "data");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  // The data itself may be the one node.
  lua_createtable(L, 1, 0);
  // Slides the new table under the data, so that rawseti makes the data its first entry. A plain
  // list has no `text`, so the walk takes it for a node that does not match and goes on into its
  // entries.
  lua_insert(L, -2);
  lua_rawseti(L, -2, 1);
  std::vector<lua_Integer> path;
  walk(L, -1, path, [&](int node, bool&) {
    // The walk descends only through nodes that do not match, so equal texts below a matching node
    // are left as they are.
    if (!text_equals(L, node, text)) return true;
    if (mark) {
      lua_pushstring(L, "#9B30FF");
    } else {
      lua_pushnil(L);
    }
    // The colour is written into the caller's own node table, so it is kept for nodes that have no
    // row at present.
    lua_setfield(L, node, "default_color");
    lua_getfield(L, node, "weak_node");
    // `weak_node` is a table whose first entry is the row's component. That entry may be gone, or
    // its control may be, and then only the data is changed.
    if (lua_istable(L, -1) && lua_rawgeti(L, -1, 1) == LUA_TTABLE && kit::has_control(L, -1)) {
      const int component = lua_gettop(L);
      push_raw(L, component, "status");
      const bool is_default = lua_type(L, -1) == LUA_TSTRING && lua::to_text(L, -1) == "default";
      lua_pop(L, 1);
      // Marking resets a row unless it is selected, even one in hover. Unmarking touches only rows
      // already in the default state, so hover and selection keep their look.
      if (mark ? !is_selected(L, self, component) : is_default) node_set_status(L, component, "default");
    }
    lua_settop(L, node);
    return false;
  });
  lua_pop(L, 1);
}

// ---- props ---------------------------------------------------------------------------------

int data_setter(lua_State* L) {
  // Turns `data` into the list of top-level nodes and hands each one to its row. The list is kept
  // in `node_list`, which search, selection and scrolling read.
  const int self = kit::setter_self();
  lua_settop(L, 2);
  // Setting the same table again, as after editing it in place, keeps the selection.
  if (!lua_rawequal(L, 1, 2)) clear_select_node(L, self);
  bool one = false;
  if (lua_istable(L, 1)) {
    lua_getfield(L, 1, "text");
    // A table with a `text` is a single node and is wrapped: {text = "A"} becomes {{text = "A"}}.
    // Other tables are taken as lists.
    one = !lua_isnil(L, -1);
    lua_pop(L, 1);
  }
  if (one) {
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
  } else if (lua_istable(L, 1)) {
    lua_pushvalue(L, 1);
  } else {
    // A value that is no table shows an empty tree.
    lua_newtable(L);
  }
  const int list = lua_gettop(L);
  lua_pushvalue(L, list);
  set_raw(L, self, "node_list");
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, list));
  lua_pushinteger(L, n);
  // The row count goes out before the writes to the single rows below.
  kit::write_change(L, self, "array");
  kit::push_prop(L, self, "indent");
  const int indent = lua_gettop(L);
  for (lua_Integer i = 1; i <= n; ++i) {
    // A top-level node has the tree as its parent as well; push_node_data recognises it by that.
    lua_pushvalue(L, self);
    kit::write_row(L, self, "c_parent", i);
    lua_pushvalue(L, self);
    kit::write_row(L, self, "c_tree", i);
    lua_pushinteger(L, 0);
    kit::write_row(L, self, "c_level", i);
    lua_pushvalue(L, indent);
    kit::write_row(L, self, "c_indent", i);
    lua_rawgeti(L, list, i);
    // Comes last, when the row has its parent, tree, level and indent. It is written even for the
    // same table, so that changes inside it are picked up.
    kit::write_row_always(L, self, "c_data", i);
  }
  lua_settop(L, 0);
  return 0;
}

int search_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  const int kind = lua_type(L, 1);
  // An empty text counts as no search.
  const bool active = kind == LUA_TFUNCTION || (kind == LUA_TSTRING && lua_rawlen(L, 1) > 0);
  push_list(L, self);
  const int list = lua_gettop(L);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, list));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, list, i);
    if (!active) {
      lua_pop(L, 1);
      // A row's filter has three forms: false for no search, 0 for a node to be left out, and a
      // table from push_filter for a match.
      lua_pushboolean(L, 0);
    } else if (lua_istable(L, -1)) {
      push_filter(L, -1, 1);
      // Drops the node from below its filter.
      lua_remove(L, -2);
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushinteger(L, 0);
      }
    } else {
      lua_pop(L, 1);
      lua_pushinteger(L, 0);
    }
    kit::write_row_always(L, self, "c_filter", i);
  }
  return 0;
}

int select_setter(lua_State* L) {
  lua_settop(L, 1);
  set_select_node_or_text(L, kit::setter_self(), 1);
  return 0;
}

template <bool Mark>
int mark_setter(lua_State* L) {
  lua_settop(L, 1);
  mark_rows(L, kit::setter_self(), 1, Mark);
  return 0;
}

// Gives the selected node its status again, so that a changed style or theme reaches it. Without a
// selection it does nothing.
void recolour_selected(lua_State* L, int self) {
  if (push_raw(L, self, "selected_node") == LUA_TTABLE) node_set_status(L, -1, "selected");
  lua_pop(L, 1);
}

int style_setter(lua_State* L) { return select::style_value(L, recolour_selected); }

void set_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  select::push_theme(L, "scroll_width");
  kit::write_change(L, self, "scroll_width");
  recolour_selected(L, self);
}

// Upvalue: the tree.
int end_click_suppression(lua_State* L) {
  // Runs on the timer step after an icon click and lets tree_click act again.
  set_flag(L, lua_upvalueindex(1), "clicks_suppressed", false);
  return 0;
}

int end_double_suppression(lua_State* L) {
  // Runs when the 500 wait set by tree_icon_click is over.
  set_flag(L, lua_upvalueindex(1), "doubles_suppressed", false);
  return 0;
}

// on_click of the tree's own area: the mouse button alone.
int area_click(lua_State* L) {
  lua_settop(L, 1);
  basic::raise_event(L, lua_upvalueindex(1), "on_click", true);
  return 0;
}

// ---- the component ---------------------------------------------------------------------

void push_template(lua_State* L, int self) {
  kit::node(L, "panel");
  lua_pushstring(L, "tree_root");
  lua_setfield(L, -2, "name");
  kit::bind_to(L, "layout.width", "width");
  kit::set_in(L, "layout", "grow_height", 1);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "enable_scroll");
  kit::bind_to(L, "scroll_width", "scroll_width");
  kit::bind_to(L, "scroll", "scroll");
  select::set_sides(L, "padding", 10, 10, 2, 2);
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_text_in(L, "layout", "col_content", "start");
  select::set_handler(L, self, "event", "on_click", lua::fn<area_click>);
  kit::node(L, "panel");
  lua_pushstring(L, "tree_rows");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  // The column starts without rows until data_setter writes the count to the bind.
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  kit::bind_to(L, "array", "array");
  // The type may still be without its operations at this point; open_tree fills them in on the
  // same table.
  push_type(L, Type::node);
  kit::component_node(L, -1);
  lua_remove(L, -2);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "swallow_event");
  // Pairs a row's prop with the tree's bind. data_setter writes the first five row by row,
  // search_setter writes `c_filter`, and a selection by text or table writes `c_path`.
  kit::bind_props(L, {{"parent", "c_parent"},
                      {"tree", "c_tree"},
                      {"level", "c_level"},
                      {"indent", "c_indent"},
                      {"data", "c_data"},
                      {"filter", "c_filter"},
                      {"select_node_path", "c_path"}});
  // The first call puts the row type into the column, the second puts the column into the root.
  kit::add_child(L);
  kit::add_child(L);
}

// Node operations: (tree, node, mouse).
template <int What>
int node_op(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 3);
  // `What` is a template argument, so each number gives a function of its own; the numbers have to
  // agree with kTreeOperations.
  switch (What) {
    case 0: tree_press(L, 1, 2, 3); break;
    case 1: tree_click(L, 1, 2, 3); break;
    case 2: tree_double_click(L, 1, 2); break;
    case 3: tree_icon_click(L, 1, 2, 3); break;
    case 4: tree_enter(L, 1, 2); break;
    default: tree_leave(L, 1, 2); break;
  }
  return 0;
}

int click_node_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  click_node(L, 1, 2);
  return 0;
}

int get_node_data_method(lua_State* L) {
  // The tree in slot 1 is not used. Two values are returned: the node's data and its parent's
  // data, the latter nil for a top-level node.
  luaL_checktype(L, 2, LUA_TTABLE);
  push_node_data(L, 2);
  return 2;
}

int filter_node_method(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 3);
  const int kind = lua_type(L, 3);
  // Returns false without a search, nothing when the node has no data table, and otherwise the
  // filter, which is nil for no match.
  if (kind != LUA_TFUNCTION && !(kind == LUA_TSTRING && lua_rawlen(L, 3) > 0)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  kit::push_prop(L, 2, "data");
  if (!lua_istable(L, -1)) return 0;
  push_filter(L, -1, 3);
  return 1;
}

int select_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  set_select_node_or_text(L, 1, 2);
  return 0;
}

}  // namespace

// ---- shared -------------------------------------------------------------------------

void push_type(lua_State* L, Type type) {
  const void* key = type == Type::tree ? &kTree : type == Type::node ? static_cast<const void*>(&kNode) : &kContent;
  if (framework::push_kept(L, key)) return;
  // Declares and keeps all three types at once, so the second lookup finds the one asked for.
  open_tree_class(L);
  lua_pop(L, 1);
  framework::push_kept(L, key);
}

void push_style_colour(lua_State* L, int tree) {
  // Without a tree there is no style to read, so the theme's primary colour is used.
  if (lua_istable(L, tree)) {
    select::push_accent(L, tree);
  } else {
    select::push_theme(L, "color_primary");
  }
}

void push_node_data(lua_State* L, int node) {
  node = lua_absindex(L, node);
  kit::push_prop(L, node, "data");
  kit::push_prop(L, node, "parent");
  kit::push_prop(L, node, "tree");
  // The parent is below the tree on the stack. If they are the same table, or the parent is no
  // table, the node is at the top level.
  const bool top = lua_rawequal(L, -1, -2) != 0 || !lua_istable(L, -2);
  lua_pop(L, 1);
  if (top) {
    lua_pop(L, 1);
    // Takes the place of the parent, so that two values are left in either case.
    lua_pushnil(L);
  } else {
    kit::push_prop(L, -1, "data");
    lua_remove(L, -2);
  }
}

bool is_selected(lua_State* L, int tree, int node) {
  push_raw(L, tree, "selected_node");
  // `node` is read after a push, so callers must pass an index that does not count from the top.
  const bool yes = lua_rawequal(L, -1, node) != 0;
  lua_pop(L, 1);
  return yes;
}

void tree_press(lua_State* L, int tree, int node, int mouse) {
  raise_node_event(L, tree, node, "on_node_press", mouse);
}

// The path for a click made without a mouse: unlike tree_click it ignores the suppression and
// sends no `mouse`.
void tree_select_clicked(lua_State* L, int tree, int node) {
  click_node(L, tree, node);
  raise_node_event(L, tree, node, "on_node_click", 0);
}

void tree_click(lua_State* L, int tree, int node, int mouse) {
  if (raw_flag(L, tree, "clicks_suppressed")) return;
  // Selecting comes first, so `on_node_change` reaches the handlers before `on_node_click`.
  click_node(L, tree, node);
  raise_node_event(L, tree, node, "on_node_click", mouse);
}

namespace {

void toggle_and_expand(lua_State* L, int tree, int node) {
  node_set_open(L, node, !node_open(L, node));
  click_node(L, tree, node);
  // Raised for closing as well as for opening.
  raise_node_event(L, tree, node, "on_node_expand", 0);
  raise_node_event(L, tree, node, "on_node_double_click", 0);
}

}  // namespace

void tree_double_click(lua_State* L, int tree, int node) {
  if (raw_flag(L, tree, "doubles_suppressed")) return;
  toggle_and_expand(L, tree, node);
}

// A click on the arrow toggles the node at once. The two flags keep the row's own click and double
// click, which may come from the same press, from acting a second time.
void tree_icon_click(lua_State* L, int tree, int node, int mouse) {
  tree = lua_absindex(L, tree);
  node = lua_absindex(L, node);
  mouse = lua_absindex(L, mouse);
  set_flag(L, tree, "clicks_suppressed", true);
  lua_pushcfunction(L, lua::fn<framework::timers::next>);
  lua_pushvalue(L, tree);
  lua_pushcclosure(L, lua::fn<end_click_suppression>, 1);
  lua_call(L, 1, 0);
  set_flag(L, tree, "doubles_suppressed", true);
  push_raw(L, tree, "double_timer");
  // Each icon click restarts the wait: with clicks at 0 and 300, the first timer is removed and
  // double clicks stay off until 800.
  framework::timers::remove(L, -1);
  lua_pop(L, 1);
  lua_pushvalue(L, tree);
  lua_pushcclosure(L, lua::fn<end_double_suppression>, 1);
  framework::timers::push_wait(L, 500, lua_gettop(L));
  set_raw(L, tree, "double_timer");
  lua_pop(L, 1);
  // Calls the toggle directly, past the flag just set, so a quick second click on the arrow still
  // toggles.
  toggle_and_expand(L, tree, node);
  // tree_click is off for the moment, so the click event is raised here.
  raise_node_event(L, tree, node, "on_node_click", mouse);
}

void tree_enter(lua_State* L, int tree, int node) {
  // The selected row keeps its look while the pointer passes over it; tree_leave has the same
  // test.
  if (!is_selected(L, tree, node)) node_set_status(L, node, "hover");
}

void tree_leave(lua_State* L, int tree, int node) {
  if (!is_selected(L, tree, node)) node_set_status(L, node, "default");
}

int tree_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // The arrow images.
  lua_createtable(L, 0, 1);
  lua_createtable(L, 0, 2);
  lua_pushstring(L, "image/arrow_right.png");
  lua_setfield(L, -2, "close");
  lua_pushstring(L, "image/arrow_down.png");
  lua_setfield(L, -2, "open");
  lua_setfield(L, -2, "arrow_icon");
  set_raw(L, 1, "row_style");
  lua_createtable(L, 0, 20);
  const int props = lua_gettop(L);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "data", lua::fn<data_setter>);
  lua_pushinteger(L, 20);
  kit::add_prop(L, 1, props, "indent", nullptr);
  lua_pushinteger(L, 300);
  kit::add_prop(L, 1, props, "width", lua::fn<kit::bind_setter>);
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_pushnil(L);
  // Filters are written to the rows of the current list, so this ranks behind `data`, and ahead of
  // `select_node` with its 2.
  kit::add_prop(L, 1, props, "search", lua::fn<search_setter>, 1);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "default_expand", nullptr);
  // After `data`, so that a selection given at creation finds its rows.
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "select_node", lua::fn<select_setter>, 2);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "leaf_no_icon", nullptr);
  push_type(L, Type::content);
  kit::add_prop(L, 1, props, "tree_content", nullptr);
  lua_pushnil(L);
  // This prop and the next act as commands: the value is the text of the rows to mark or to reset.
  kit::add_prop(L, 1, props, "set_default_line_color", lua::fn<mark_setter<true>>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "reset_default_line_color", lua::fn<mark_setter<false>>);
  for (const char* name :
       {"on_node_click", "on_node_double_click", "on_node_press", "on_node_change", "on_node_expand", "on_click"}) {
    basic::push_event_prop(L);
    lua_setfield(L, props, name);
  }
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kTreeOperations[] = {
    {"define", lua::fn<tree_define>},
    {"init", lua::fn<kit::themed_init<set_theme>>},
    {"on_press_node", lua::fn<node_op<0>>},
    {"on_click_node", lua::fn<node_op<1>>},
    {"on_double_click_node", lua::fn<node_op<2>>},
    {"on_icon_click_node", lua::fn<node_op<3>>},
    {"on_mouse_enter_node", lua::fn<node_op<4>>},
    {"on_mouse_leave_node", lua::fn<node_op<5>>},
    {"click_node", lua::fn<click_node_method>},
    {"get_node_data", lua::fn<get_node_data_method>},
    {"filter_node", lua::fn<filter_node_method>},
    {"set_select_node_or_text", lua::fn<select_method>},
    {"clear_select_node", lua::fn<kit::operation<clear_select_node>>},
    {"set_theme", lua::fn<kit::operation<set_theme>>},
    {nullptr, nullptr},
};

}  // namespace controls::tree

namespace controls {

int open_tree_class(lua_State* L) {
  // Once the set is kept, later calls return the same table, so the types keep their identity.
  if (framework::push_kept(L, &tree::kSet)) return 1;
  host::ScriptState::of(L).load_module(L, module_names::basic);
  const int basic = lua_gettop(L);
  static const luaL_Reg kNone[] = {{nullptr, nullptr}};
  lua_createtable(L, 0, 3);
  const struct {
    const char* name;
    const void* key;
  } types[] = {{"appui_tree", &tree::kTree}, {"appui_tree_node", &tree::kNode}, {"appui_tree_content", &tree::kContent}};
  for (const auto& t : types) {
    // Declared without operations, which lets push_type hand out a type before open_tree has
    // filled it in.
    kit::declare(L, t.name, basic, kNone);
    framework::keep(L, t.key);
    lua_setfield(L, -2, t.name);
  }
  // Takes out the basic module from below, which leaves the set on top to be kept and returned.
  lua_remove(L, basic);
  framework::keep(L, &tree::kSet);
  return 1;
}

int open_tree(lua_State* L) {
  open_tree_class(L);
  const struct {
    const char* name;
    const luaL_Reg* operations;
  } types[] = {{"appui_tree", tree::kTreeOperations},
               {"appui_tree_node", tree::kNodeOperations},
               {"appui_tree_content", tree::kContentOperations}};
  for (const auto& t : types) {
    lua_getfield(L, -1, t.name);
    // Adds the functions to the types already kept, so references handed out earlier see them too.
    // The entry with a null name ends each list.
    for (const luaL_Reg* op = t.operations; op->name != nullptr; ++op) {
      lua_pushcfunction(L, op->func);
      lua_setfield(L, -2, op->name);
    }
    lua_pop(L, 1);
  }
  return 1;
}

}  // namespace controls
