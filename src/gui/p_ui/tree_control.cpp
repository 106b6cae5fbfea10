// The older set's tree view: a scrolling panel of nested node records; a
// double click opens or closes a node's children, a click selects it.
#include "gui/p_ui/tree_control.hpp"

#include "framework/timer/timer_binding.hpp"
#include "gui/p_ui/p_ui_binding.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

using p_ui::new_field;
using p_ui::call_method;
using p_ui::set_flag;
using p_ui::set_number;
using p_ui::set_text;

// Label colours for a hovered or selected node and for the rest. The second has an alpha of 0, so
// it is fully transparent.
constexpr const char* kHighlight = "rgb(0, 0, 255)";
constexpr const char* kNoHighlight = "rgba(0, 0, 0, 0)";

int tree_data(lua_State* L) {
  lua_createtable(L, 0, 3);
  const int self = lua_gettop(L);
  set_number(L, self, "indent", 20);
  set_number(L, self, "opacity", 1);
  const int layout = new_field(L, self, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "grow_height", 1);
  set_text(L, layout, "direction", "col");
  set_text(L, layout, "col_content", "start");
  lua_settop(L, self);
  return 1;
}

// `indent` and `opacity` from the template replace the defaults, while its layout is merged into
// the instance's. The root panel has no nodes yet; tree_init adds them.
int tree_define(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  // `_prop` is at 2 because the stack was just cut down to the instance.
  const int prop = 2;
  for (const char* field : {"indent", "opacity"}) {
    if (lua_getfield(L, prop, field) != LUA_TNIL) {
      lua_setfield(L, 1, field);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_getfield(L, 1, "layout");
  lua_getfield(L, prop, "layout");
  if (lua_istable(L, -1)) p_ui::merge(L, -1, -2);
  lua_settop(L, prop);
  lua_newtable(L);
  const int root = lua_gettop(L);
  set_flag(L, root, "static", false);
  lua_getfield(L, 1, "layout");
  lua_setfield(L, root, "layout");
  lua_getfield(L, 1, "opacity");
  lua_setfield(L, root, "opacity");
  set_text(L, root, "color", "rgb(100, 200, 255)");
  set_flag(L, root, "enable_scroll", true);
  p_ui::make_template(L, "panel");
  return 1;
}

// Node handlers: upvalues 1 the instance, 2 the node record, 3 the label's
// bind interface, 4 the child container's bind interface.
int node_double_click(lua_State* L) {
  // The state is read back from the binding and its opposite written, so a missing value counts as
  // closed and opens. The record's `expand` is left as it was.
  const int container = lua_upvalueindex(4);
  lua_getfield(L, container, "show_childs");
  lua_pushboolean(L, !lua_toboolean(L, -1));
  lua_setfield(L, container, "show_childs");
  return 0;
}

// The selection is kept in `_selected` as the label's bind interface. The old one is cleared
// before the new one is lit: with the steps swapped, a second click on the selected node would
// light its label and then blank it.
int node_click(lua_State* L) {
  lua_settop(L, 0);
  const int self = lua_upvalueindex(1);
  if (lua_getfield(L, self, "_selected") == LUA_TTABLE) {
    lua_pushstring(L, kNoHighlight);
    lua_setfield(L, -2, "color");
  }
  lua_pushstring(L, kHighlight);
  lua_setfield(L, lua_upvalueindex(3), "color");
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_setfield(L, self, "_selected");
  lua_pushvalue(L, lua_upvalueindex(2));
  p_ui::emit(L, self, "on_node_click", 1);
  return 0;
}

int node_enter(lua_State* L) {
  lua_pushstring(L, kHighlight);
  lua_setfield(L, lua_upvalueindex(3), "color");
  return 0;
}

int node_leave(lua_State* L) {
  lua_getfield(L, lua_upvalueindex(1), "_selected");
  // The selected label keeps its highlight when the mouse leaves. The raw comparison goes by
  // identity and runs no metamethod.
  if (lua_rawequal(L, -1, lua_upvalueindex(3))) return 0;
  lua_pushstring(L, kNoHighlight);
  lua_setfield(L, lua_upvalueindex(3), "color");
  return 0;
}

// new_node(self, record, level) -> node panel, its bind interface, child container
int tree_new_node(lua_State* L) {
  // Makes a panel with its label and, inside it, a container for the children. The panel is not
  // yet attached to the tree; tree_build does that.
  lua_settop(L, 3);
  const lua_Number level = lua_tonumber(L, 3);
  lua_getfield(L, 1, "indent");
  const lua_Number indent = lua_tonumber(L, -1);
  lua_pop(L, 1);

  lua_newtable(L);  // node panel
  const int node = lua_gettop(L);
  set_flag(L, node, "static", false);
  int layout = new_field(L, node, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "height", -1);
  set_text(L, layout, "direction", "col");
  const int margin = new_field(L, layout, "margin");
  // Level 0 gives a margin of 0; level 2 with the default indent of 20 gives 40.
  set_number(L, margin, "left", level * indent);
  set_number(L, margin, "top", 5);
  lua_settop(L, node);
  lua_newtable(L);  // label
  const int label = lua_gettop(L);
  lua_getfield(L, 2, "text");
  lua_pushvalue(L, -1);
  lua_setfield(L, label, "name");
  lua_setfield(L, label, "text");
  layout = new_field(L, label, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "height", -1);
  lua_settop(L, label);
  const int font = new_field(L, label, "font");
  set_text(L, font, "color", "rgb(255, 255, 255)");
  set_text(L, font, "align", "left");
  set_number(L, font, "size", 14);
  lua_settop(L, label);
  set_flag(L, label, "static", false);
  // The label is created as part of the node panel, so its `color` and its handlers are reached
  // through the panel's bind interface, node_bind.
  const int bind = new_field(L, label, "bind");
  set_text(L, bind, "color", "color");
  const int events = new_field(L, bind, "event");
  set_text(L, events, "on_double_click", "on_double_click");
  set_text(L, events, "on_click", "on_label_click");
  set_text(L, events, "on_mouse_enter", "on_mouse_enter");
  set_text(L, events, "on_mouse_leave", "on_mouse_leave");
  lua_settop(L, label);
  p_ui::make_template(L, "label");
  lua_rawseti(L, node, 1);
  p_ui::make_template(L, "panel");
  p_ui::push_new_store(L);
  lua_insert(L, -2);
  p_ui::create(L, nullptr, -2);
  // create leaves the control with its bind interface above it, hence the control's index is one
  // lower. Both are absolute, so later pushes do not disturb them.
  const int node_bind = lua_gettop(L);
  const int node_control = node_bind - 1;

  lua_newtable(L);  // child container
  const int box = lua_gettop(L);
  // `expand` decides whether the children show at the start; a record without it starts closed.
  lua_getfield(L, 2, "expand");
  lua_pushboolean(L, lua_toboolean(L, -1));
  lua_setfield(L, box, "show");
  lua_pop(L, 1);
  set_flag(L, box, "static", false);
  layout = new_field(L, box, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "height", -1);
  set_text(L, layout, "direction", "col");
  lua_settop(L, box);
  const int transition = new_field(L, box, "transition");
  const int show = new_field(L, transition, "show");
  set_number(L, show, "time", 200);
  set_text(L, show, "func", "linear");
  lua_settop(L, box);
  // `show_childs` is the field that node_double_click flips.
  set_text(L, new_field(L, box, "bind"), "show", "show_childs");
  lua_settop(L, box);
  p_ui::make_template(L, "panel");
  p_ui::push_new_store(L);
  lua_insert(L, -2);
  p_ui::create(L, nullptr, -2);
  const int box_bind = lua_gettop(L);
  const int box_control = box_bind - 1;
  lua_pushvalue(L, box_control);
  p_ui::add_child(L, node_control);

  const struct {
    const char* name;
    lua_CFunction f;
  } handlers[] = {{"on_double_click", lua::fn<node_double_click>},
                  {"on_label_click", lua::fn<node_click>},
                  {"on_mouse_enter", lua::fn<node_enter>},
                  {"on_mouse_leave", lua::fn<node_leave>}};
  // Each closure holds the values of its own node, so the handlers need no lookup. The push order
  // has to match the upvalue numbers they use.
  for (const auto& handler : handlers) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, node_bind);
    lua_pushvalue(L, box_bind);
    lua_pushcclosure(L, handler.f, 4);
    lua_setfield(L, node_bind, handler.name);
  }
  // tree_build counts back from the top: the container last, the bind interface one below it, the
  // panel two below.
  lua_pushvalue(L, node_control);
  lua_pushvalue(L, node_bind);
  lua_pushvalue(L, box_control);
  return 3;
}

// build(self, record, level, parent)
int tree_build(lua_State* L) {
  lua_settop(L, 4);
  // An entry that is not a table is skipped without an error, and its siblings are still built.
  if (!lua_istable(L, 2)) return 0;
  // The caption is `text`, else `name`, else an empty string. It is written back into the caller's
  // record, where new_node reads it.
  if (lua_getfield(L, 2, "text") == LUA_TNIL) {
    lua_pop(L, 1);
    if (lua_getfield(L, 2, "name") == LUA_TNIL) {
      lua_pop(L, 1);
      lua_pushstring(L, "");
    }
  }
  lua_setfield(L, 2, "text");
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  call_method(L, 1, "new_node", 2, 3);
  const int container = lua_gettop(L);
  lua_pushvalue(L, container - 2);
  lua_setfield(L, 2, "_node");
  lua_pushvalue(L, container - 1);
  lua_setfield(L, 2, "_bnode");
  lua_pushvalue(L, container - 2);
  p_ui::add_child(L, 4);
  const lua_Integer n = luaL_len(L, 2);
  // The record's array entries are its children. Those of a level 0 record are built at level 1,
  // with this node's container as their parent.
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_geti(L, 2, i);
    lua_pushinteger(L, lua_tointeger(L, 3) + 1);
    lua_pushvalue(L, container);
    call_method(L, 1, "build", 3, 0);
  }
  return 0;
}

// flush(self, list)
int tree_flush(lua_State* L) {
  lua_settop(L, 2);
  // With no list, as when the template gives no `data`, the tree stays empty.
  if (!lua_istable(L, 2)) return 0;
  lua_getfield(L, 1, "_ui");
  const int root = 3;
  const lua_Integer n = luaL_len(L, 2);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_geti(L, 2, i);
    lua_pushinteger(L, 0);
    lua_pushvalue(L, root);
    call_method(L, 1, "build", 3, 0);
  }
  return 0;
}

int tree_init(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  lua_getfield(L, -1, "data");
  lua_remove(L, -2);
  call_method(L, 1, "flush", 1, 0);
  return 0;
}

// The build after `data` writes: upvalue 1 the instance; builds the last list.
int tree_rebuild(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // The flag and the pending list are cleared before the build, so a write to `data` made during
  // it queues another build and is not lost. The list stays on the stack as the argument of flush.
  set_flag(L, self, "_rebuild_queued", false);
  lua_getfield(L, self, "_pending_data");
  lua_pushnil(L);
  lua_setfield(L, self, "_pending_data");
  call_method(L, self, "flush", 1, 0);
  return 0;
}

// The old nodes go at once, but tree_rebuild makes the new ones later. Two writes in a row thus
// cost one build: the second only replaces `_pending_data`, and the queued build takes the last
// list.
int tree_watch_data(lua_State* L) {
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  lua_getfield(L, self, "_ui");
  const int root = lua_gettop(L);
  lua_getfield(L, root, "child");
  const int children = lua_gettop(L);
  // The loop works from a copy because removing a control can change the child list. If a left {a,
  // b, c}, b would move to its place and the loop would pass over it.
  lua_newtable(L);
  const int nodes = lua_gettop(L);
  const lua_Integer n = lua_istable(L, children) ? luaL_len(L, children) : 0;
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_geti(L, children, i);
    lua_rawseti(L, nodes, i);
  }
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_geti(L, nodes, i);
    lua_getfield(L, -1, "remove");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  }
  lua_pushvalue(L, value);
  // Stored before the queue check, so a build that is already queued picks up this list.
  lua_setfield(L, self, "_pending_data");
  lua_getfield(L, self, "_rebuild_queued");
  if (lua_toboolean(L, -1)) return 0;
  set_flag(L, self, "_rebuild_queued", true);
  lua_pushcfunction(L, lua::fn<timers::next>);
  p_ui::push_method<tree_rebuild>(L, self);
  lua_call(L, 1, 0);
  return 0;
}

int tree_watch(lua_State* L) {
  p_ui::push_watch(L, 1, {{"data", lua::fn<tree_watch_data>}});
  return 1;
}

}  // namespace

int open_p_ui_tree(lua_State* L) {
  // flush, build and new_node are members because the tree calls them by name through the
  // instance, so a replaced one takes effect.
  static const luaL_Reg members[] = {
      {"data", lua::fn<tree_data>},
      {"define", lua::fn<tree_define>},
      {"new_bind", lua::fn<p_ui::new_bind>},
      {"init", lua::fn<tree_init>},
      {"watch", lua::fn<tree_watch>},
      {"flush", lua::fn<tree_flush>},
      {"build", lua::fn<tree_build>},
      {"new_node", lua::fn<tree_new_node>},
      {nullptr, nullptr},
  };
  lua_newtable(L);
  lua::set_functions(L, members);
  p_ui::push_texts(L, {"on_node_click"});
  lua_setfield(L, -2, "event");
  lua_pushvalue(L, -1);
  p_ui::register_control(L, "tree");
  return 1;
}

}  // namespace framework
