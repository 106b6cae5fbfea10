/*
 * Moves values between C++ components and their Lua tables by way of the Lua stack. Writers take
 * the value from the top and pop it; the bind and prop writers do so even when the table to write
 * to is absent, which keeps the caller's stack balanced. Template helpers work on the node on top
 * and leave it there until add_child moves it into its parent. The last group serves declarative
 * classes, whose private values sit in the instance's `data` table.
 */
#include "controls/support/component_kit.hpp"

#include <string>
#include <string_view>

#include "controls/module_names.hpp"
#include "controls/theme/theme_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "gui/component/component_binding.hpp"
#include "gui/declarative/declarative_binding.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::kit {

void declare(lua_State* L, const char* name, int base, const luaL_Reg* operations) {
  // A base of 0 means none and must stay 0, since lua_absindex would turn it into a slot number.
  base = base == 0 ? 0 : lua_absindex(L, base);
  lua_pushcfunction(L, lua::fn<framework::components::ui_component>);
  lua_pushstring(L, name);
  if (base != 0) {
    lua_pushvalue(L, base);
  } else {
    lua_pushnil(L);
  }
  lua_call(L, 2, 1);
  for (const luaL_Reg* op = operations; op->name != nullptr; ++op) {
    lua_pushcfunction(L, op->func);
    lua_setfield(L, -2, op->name);
  }
}

void write_bind(lua_State* L, int self, const char* field) {
  self = lua_absindex(L, self);
  if (lua_getfield(L, self, "bind") != LUA_TTABLE) {
    lua_pop(L, 2);  // not created (or removed): nothing to write to
    return;
  }
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

// Prefers the instance's `change_bind` table and falls back to write_bind, which finds the value
// still on top and pops it.
void write_change(lua_State* L, int self, const char* field) {
  self = lua_absindex(L, self);
  if (framework::push_raw(L, self, "change_bind") != LUA_TTABLE) {
    lua_pop(L, 1);
    write_bind(L, self, field);
    return;
  }
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

// Sets one row of the list kept in a field of `change_bind`. Unlike write_change it has no
// fallback: without that table the value is dropped.
void write_row(lua_State* L, int self, const char* field, lua_Integer row) {
  self = lua_absindex(L, self);
  if (framework::push_raw(L, self, "change_bind") != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  lua_getfield(L, -1, field);
  // Turns value, bind, list into bind, list, value, the order lua_seti needs.
  lua_rotate(L, -3, -1);
  lua_seti(L, -2, row);
  lua_pop(L, 2);
}

// The same write as write_row, but through `bind` itself instead of `change_bind`.
void write_row_always(lua_State* L, int self, const char* field, lua_Integer row) {
  self = lua_absindex(L, self);
  if (lua_getfield(L, self, "bind") != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  lua_getfield(L, -1, field);
  lua_rotate(L, -3, -1);
  lua_seti(L, -2, row);
  lua_pop(L, 2);
}

void write_held_bind(lua_State* L, int self, const char* holder, const char* field) {
  if (framework::push_raw(L, self, holder) != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

void read_bind(lua_State* L, int self, const char* field) {
  if (lua_getfield(L, self, "bind") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, -1, field);
  lua_remove(L, -2);
}

// Pushes exactly one value in either case, nil when the instance has no props table, so callers
// can pop one without checking.
void push_prop(lua_State* L, int self, const char* name) {
  if (lua_getfield(L, self, "props") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

bool prop_flag(lua_State* L, int self, const char* name) {
  push_prop(L, self, name);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

// The assignment is not a raw one, so a props table with a metatable can react to it. The slider
// relies on this when it assigns its value again to have it settled.
void set_prop(lua_State* L, int self, const char* name) {
  self = lua_absindex(L, self);
  if (lua_getfield(L, self, "props") != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  lua_insert(L, -2);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

// A handle already kept under this key is returned at once, so the type is declared just the first
// time. Afterwards the base module is removed from beneath the new handle.
int open_on_basic(lua_State* L, const void* handle, const char* name, const luaL_Reg* operations) {
  if (framework::push_kept(L, handle)) return 1;
  host::ScriptState::of(L).load_module(L, module_names::basic);
  declare(L, name, lua_gettop(L), operations);
  lua_remove(L, -2);
  framework::keep(L, handle);
  return 1;
}

void call_method(lua_State* L, int self, const char* method) {
  self = lua_absindex(L, self);
  lua_getfield(L, self, method);
  lua_pushvalue(L, self);
  lua_call(L, 1, 0);
}

// Stores {default, setter, priority} under the name, taking the default from the top of the stack.
// The setter closes over the instance and the prop's name, which it gets back through setter_self
// and setter_name; that lets one function such as bind_setter serve many props. A priority of 0 is
// left out of the record.
void add_prop(lua_State* L, int self, int props, const char* name, lua_CFunction setter,
              double priority) {
  self = lua_absindex(L, self);
  props = lua_absindex(L, props);
  lua_createtable(L, 0, 3);
  lua_insert(L, -2);
  lua_setfield(L, -2, "default");
  if (setter != nullptr) {
    lua_pushvalue(L, self);
    lua_pushstring(L, name);
    lua_pushcclosure(L, setter, 2);
    lua_setfield(L, -2, "setter");
  }
  if (priority != 0) {
    lua_pushnumber(L, priority);
    lua_setfield(L, -2, "priority");
  }
  lua_setfield(L, props, name);
}

// Copies the new value as it is, nil included, to the bind field that has the prop's name.
int bind_setter(lua_State* L) {
  lua_settop(L, 1);
  write_bind(L, setter_self(), lua_tostring(L, setter_name()));
  return 0;
}

void node(lua_State* L, const char* type) {
  lua_createtable(L, 0, 4);
  lua_pushstring(L, type);
  lua_setfield(L, -2, "__ui_type");
}

void component_node(lua_State* L, int handle) {
  handle = lua_absindex(L, handle);
  lua_pushvalue(L, handle);
  lua_createtable(L, 0, 4);
  lua_call(L, 1, 1);
}

namespace {

// Pushes record[key] of the table on top, made when missing.
void sub_record(lua_State* L, std::string_view key) {
  lua::push(L, key);
  if (lua_rawget(L, -2) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua::push(L, key);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
}

// record[path] = the value on top (popped), in the record below it; a
// dotted path nests, making the records on the way when missing.
void put_at(lua_State* L, std::string_view path) {
  const int value = lua_gettop(L);
  lua_pushvalue(L, value - 1);
  // Walks down one record for each dot, keeping just the current record above the value. For
  // "layout.grow_width" it enters or makes `layout`, and the rest, "grow_width", is the key
  // written after the loop.
  for (size_t dot; (dot = path.find('.')) != std::string_view::npos; path.remove_prefix(dot + 1)) {
    sub_record(L, path.substr(0, dot));
    lua_remove(L, -2);
  }
  lua::push(L, path);
  lua_pushvalue(L, value);
  lua_rawset(L, -3);
  lua_settop(L, value - 1);
}

}  // namespace

void bind_to(lua_State* L, const char* path, const char* field) {
  sub_record(L, "bind");
  lua_pushstring(L, field);
  put_at(L, path);
  lua_pop(L, 1);
}

void set_in(lua_State* L, const char* record, const char* key, double value) {
  sub_record(L, record);
  lua::push_number(L, value);
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

void set_text_in(lua_State* L, const char* record, const char* key, const char* value) {
  sub_record(L, record);
  lua_pushstring(L, value);
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

// The length is taken while the child is still on top, so -2 is the parent in both places.
void add_child(lua_State* L) {
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
}

void place_children(lua_State* L, int self, bool first_only) {
  self = lua_absindex(L, self);
  const int node = lua_gettop(L);
  if (lua_getfield(L, self, "children") != LUA_TTABLE) {
    lua_settop(L, node);
    return;
  }
  const int children = lua_gettop(L);
  // Stops at the first gap in the list; the nil that ends the loop is dropped by the lua_settop
  // below.
  for (lua_Integer i = 1; lua_rawgeti(L, children, i) != LUA_TNIL; ++i) {
    lua_rawseti(L, node, static_cast<lua_Integer>(lua_rawlen(L, node)) + 1);
    if (first_only) break;
  }
  lua_settop(L, node);
}

// Subscribes a closure over the instance to theme changes and hands what subscribe leaves on top
// to the instance's `auto_remove`. The final pop drops that result and the closure.
void follow_theme(lua_State* L, int self, lua_CFunction on_change) {
  self = lua_absindex(L, self);
  lua_pushvalue(L, self);
  lua_pushcclosure(L, on_change, 1);
  theme::subscribe(L, lua_gettop(L));
  lua_getfield(L, self, "auto_remove");
  lua_pushvalue(L, self);
  lua_pushvalue(L, -3);
  lua_call(L, 2, 0);
  lua_pop(L, 2);
}

void library_node(lua_State* L, const char* module) {
  host::ScriptState::of(L).load_module(L, module);
  component_node(L, -1);
  lua_remove(L, -2);
}

// Replaces the node's whole bind record, while bind_to adds to it, so bind_to calls on the same
// node must come after this one.
void bind_props(lua_State* L, std::initializer_list<std::pair<const char*, const char*>> pairs) {
  lua_createtable(L, 0, static_cast<int>(pairs.size()));
  for (const auto& [prop, field] : pairs) {
    lua_pushstring(L, field);
    lua_setfield(L, -2, prop);
  }
  lua_setfield(L, -2, "bind");
}

// False for a value that is not a table, for an instance without a `ui` table and for one whose
// control is marked removed.
bool has_control(lua_State* L, int self) {
  if (!lua_istable(L, self)) return false;
  if (framework::push_raw(L, self, "ui") != LUA_TTABLE) {
    lua_pop(L, 1);
    return false;
  }
  const bool removed = framework::raw_flag(L, -1, "removed");
  lua_pop(L, 1);
  return !removed;
}

// Asking for four results makes Lua fill missing ones with nil, so the pop below stays balanced.
// `out` is left untouched when the first result is not a number.
bool rect_of(lua_State* L, int control, Rect& out) {
  control = lua_absindex(L, control);
  if (!lua_istable(L, control)) return false;
  lua_getfield(L, control, "rect");
  lua_pushvalue(L, control);
  lua_call(L, 1, 4);
  const bool known = lua_isnumber(L, -4) != 0;
  if (known) out = {lua_tonumber(L, -4), lua_tonumber(L, -3), lua_tonumber(L, -2), lua_tonumber(L, -1)};
  lua_pop(L, 4);
  return known;
}

// ---- declarative classes ---------------------------------------------------

void push_component_module(lua_State* L) {
  host::ScriptState::of(L).load_module(L, framework::module_names::declarative_component);
}

void mark(lua_State* L, const char* path, const char* prop) {
  framework::declarative::push_bind_marker(L);
  lua_getfield(L, -1, prop);  // the marker of the path {prop}
  lua_remove(L, -2);
  put_at(L, path);
}

void tag(lua_State* L, const char* tag) {
  lua_createtable(L, 1, 0);
  lua_pushstring(L, tag);
  lua_rawseti(L, -2, 1);
  lua_setfield(L, -2, "__part_tags");
}

// Expects the definition on top and replaces it with the class. The first call takes the name and
// returns a function, which is moved beneath the definition to be called with it.
void define_class(lua_State* L, const char* name) {
  push_component_module(L);
  lua_pushstring(L, name);
  lua_call(L, 1, 1);  // the definition step, the name pending
  lua_insert(L, -2);
  lua_call(L, 1, 1);
}

// Pushes the first part carrying the tag, or nil when get_parts returns no table.
void push_part(lua_State* L, int self, const char* tag) {
  self = lua_absindex(L, self);
  lua_getfield(L, self, "get_parts");
  lua_pushvalue(L, self);
  lua_pushstring(L, tag);
  lua_call(L, 2, 1);
  if (lua_istable(L, -1)) {
    lua_geti(L, -1, 1);
  } else {
    lua_pushnil(L);
  }
  lua_remove(L, -2);
}

void push_private(lua_State* L, int self, const char* name) {
  framework::push_raw(L, self, "data");
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

// Raises an error when the instance has no `data` table. The raw write bypasses a metatable on it.
void set_private(lua_State* L, int self, const char* name) {
  self = lua_absindex(L, self);
  framework::push_raw(L, self, "data");
  luaL_checktype(L, -1, LUA_TTABLE);
  lua_insert(L, -2);
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

bool private_flag(lua_State* L, int self, const char* name) {
  push_private(L, self, name);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

void set_private_flag(lua_State* L, int self, const char* name, bool on) {
  self = lua_absindex(L, self);
  lua_pushboolean(L, on);
  set_private(L, self, name);
}

// The closure carries the instance, the flag's name and the state to set, so one handler can serve
// both switching on and switching off.
void set_flag_handler(lua_State* L, int self, const char* prop, lua_CFunction handler, const char* flag, bool on) {
  self = lua_absindex(L, self);
  lua_pushvalue(L, self);
  lua_pushstring(L, flag);
  lua_pushboolean(L, on);
  lua_pushcclosure(L, handler, 3);
  lua_setfield(L, self, prop);
}

double number_at(lua_State* L, int self, const char* name) {
  lua_getfield(L, self, name);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

bool flag_at(lua_State* L, int self, const char* name) {
  lua_getfield(L, self, name);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

void set_number_at(lua_State* L, int self, const char* name, double value) {
  self = lua_absindex(L, self);
  lua::push_number(L, value);
  lua_setfield(L, self, name);
}

}  // namespace controls::kit
