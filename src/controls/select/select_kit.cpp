/*
 * Gives the select controls their shared stack helpers, for theme colours, template nodes, events
 * and option lists. The node helpers edit the node on top of the stack and leave it there.
 * create_tree and remove_tree are a pair: the first stores a tree and its bind table in two fields
 * of the control, the second clears both, so an empty field means there is no list.
 * walk_descendants visits nested options without recursion.
 */
#include "controls/select/select_kit.hpp"

#include "controls/basic/basic_binding.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/theme/theme_binding.hpp"
#include "framework/support/records.hpp"
#include "gui/ui/ui_tree.hpp"
#include "lua/boundary.hpp"

namespace controls::select {

using framework::push_raw;

void push_theme(lua_State* L, const char* key) {
  theme::push_current(L);
  lua_getfield(L, -1, key);
  lua_remove(L, -2);
}

// `style` is a key into the theme, not a colour itself; anything but a string falls back to the
// key "color_primary".
void push_accent(lua_State* L, int self) {
  self = lua_absindex(L, self);
  theme::push_current(L);
  kit::push_prop(L, self, "style");
  if (lua_type(L, -1) != LUA_TSTRING) {
    lua_pop(L, 1);
    lua_pushstring(L, "color_primary");
  }
  lua_gettable(L, -2);
  lua_remove(L, -2);
}

// (value, previous, default, raw_set)
int style_value(lua_State* L, void (*apply)(lua_State*, int)) {
  lua_settop(L, 4);
  // nil keeps the previous style, else the default, else color_primary. The result is stored
  // through raw_set before `apply` runs, because push_accent reads the prop and not this slot.
  if (lua_isnil(L, 1)) {
    lua_pushvalue(L, lua_isnil(L, 2) ? 3 : 2);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_pushstring(L, "color_primary");
    }
    lua_replace(L, 1);
    lua_pushvalue(L, 4);
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
  }
  apply(L, kit::setter_self());
  lua_settop(L, 1);
  return 1;
}

void set_sides(lua_State* L, const char* key, double top, double bottom, double left, double right) {
  lua_getfield(L, -1, "layout");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "layout");
  }
  lua_createtable(L, 0, 4);
  const struct {
    const char* side;
    double value;
  } sides[] = {{"top", top}, {"bottom", bottom}, {"left", left}, {"right", right}};
  for (const auto& s : sides) {
    lua_pushnumber(L, s.value);
    lua_setfield(L, -2, s.side);
  }
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

void set_static(lua_State* L) {
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
}

void set_handler(lua_State* L, int self, const char* record, const char* key, lua_CFunction handler) {
  // Made absolute because a nested record may be pushed before self is read. With a null `record`
  // the handler goes straight into the node.
  self = lua_absindex(L, self);
  if (record != nullptr) {
    if (lua_getfield(L, -1, record) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, record);
    }
  }
  lua_pushvalue(L, self);
  lua_pushcclosure(L, handler, 1);
  lua_setfield(L, -2, key);
  if (record != nullptr) lua_pop(L, 1);
}

void push_ui_payload(lua_State* L, int self) {
  self = lua_absindex(L, self);
  lua_createtable(L, 0, 3);
  push_raw(L, self, "ui");
  lua_setfield(L, -2, "ui");
}

void raise(lua_State* L, int self, const char* name) { basic::raise_event(L, self, name, true); }

void timer_call(lua_State* L, int self, const char* field, const char* operation) {
  if (push_raw(L, self, field) == LUA_TTABLE) {
    lua_getfield(L, -1, operation);
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else {
    lua_pop(L, 1);
  }
}

void auto_remove(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const int handle = lua_gettop(L);
  lua_getfield(L, self, "auto_remove");
  lua_pushvalue(L, self);
  lua_pushvalue(L, handle);
  lua_call(L, 2, 0);
  lua_pop(L, 1);
}

void next_frame(lua_State* L, int self, lua_CFunction callback) {
  self = lua_absindex(L, self);
  lua_getfield(L, self, "safe_next");
  // Pushed twice: once as the receiver of safe_next, once as the callback's upvalue 1.
  lua_pushvalue(L, self);
  lua_pushvalue(L, self);
  lua_pushcclosure(L, callback, 1);
  lua_call(L, 2, 0);
}

lua_Integer count(lua_State* L, int list) {
  return lua_istable(L, list) ? static_cast<lua_Integer>(lua_rawlen(L, list)) : 0;
}

void push_text(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (lua_type(L, index) == LUA_TSTRING) {
    lua_pushvalue(L, index);
    return;
  }
  luaL_tolstring(L, index, nullptr);
}

void push_top_parent(lua_State* L, int control) {
  lua_pushvalue(L, control);
  if (!lua_istable(L, -1)) return;
  // Climbs the raw `parent` fields until one is not a table; a control without a parent is its own
  // top. The limit ends the climb if the parents form a ring.
  for (int depth = 0; depth < 100000; ++depth) {
    if (push_raw(L, -1, "parent") != LUA_TTABLE) {
      lua_pop(L, 1);
      return;
    }
    lua_remove(L, -2);
  }
}

void create_tree(lua_State* L, int self, const char* ui_field, const char* bind_field, const char* root_field) {
  self = lua_absindex(L, self);
  lua_pushcfunction(L, lua::fn<framework::ui::ui_create>);
  lua_insert(L, -2);
  // ui_create returns the tree and then its bind table, so the bind on top is stored first. With
  // no root table the tree is stored but attached nowhere.
  lua_call(L, 1, 2);
  framework::set_raw(L, self, bind_field);
  lua_pushvalue(L, -1);
  framework::set_raw(L, self, ui_field);
  if (push_raw(L, self, root_field) == LUA_TTABLE) {
    lua_getfield(L, -1, "add_child");
    lua_insert(L, -2);
    lua_pushvalue(L, -3);
    lua_call(L, 2, 0);
  } else {
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

void remove_tree(lua_State* L, int self, const char* ui_field, const char* bind_field) {
  self = lua_absindex(L, self);
  if (push_raw(L, self, ui_field) == LUA_TTABLE) {
    lua_getfield(L, -1, "remove");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else {
    lua_pop(L, 1);
  }
  lua_pushnil(L);
  framework::set_raw(L, self, ui_field);
  lua_pushnil(L);
  framework::set_raw(L, self, bind_field);
}

void walk_descendants(lua_State* L, int list,
                      const std::function<void(const std::vector<lua_Integer>& path, int record)>& visit) {
  // Depth first, a record before its children: {A with {A1}, B} is visited as {1}, {1, 1}, {2}.
  // The list of each open level lies on the stack above `top`, one for each entry in `path`.
  // `visit` must leave the stack as it found it.
  list = lua_absindex(L, list);
  const int top = lua_gettop(L);
  std::vector<lua_Integer> path{0};  // the index reached at each level; the levels' lists on the stack
  lua_pushvalue(L, list);
  while (!path.empty()) {
    const int level = lua_gettop(L);
    const lua_Integer i = ++path.back();
    if (i > count(L, level)) {
      lua_pop(L, 1);
      path.pop_back();
      continue;
    }
    lua_rawgeti(L, level, i);
    const int record = lua_gettop(L);
    visit(path, record);
    if (lua_istable(L, record) && lua_getfield(L, record, "sub_options") == LUA_TTABLE && count(L, -1) > 0) {
      // Compares only with the lists on the way down to here, so a list used in two branches
      // passes and only a real loop is an error.
      for (int on_path = top + 1; on_path <= level; ++on_path) {
        if (lua_rawequal(L, on_path, -1)) luaL_error(L, "options contain themselves");
      }
      if (path.size() >= static_cast<size_t>(kDeepestOptions)) luaL_error(L, "options nested too deeply");
      luaL_checkstack(L, 4, "options nested too deeply");
      // Puts the child list directly above its parent's, so the next pass finds it on top as its
      // level.
      lua_remove(L, record);
      path.push_back(0);
      continue;
    }
    lua_settop(L, level);
  }
  lua_settop(L, top);
}

}  // namespace controls::select
