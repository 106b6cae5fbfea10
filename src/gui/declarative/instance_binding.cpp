// Declarative component instances: the name rules of an instance record,
// the prop accessors with their change events, and the default methods.
#include <string>
#include <vector>

#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "gui/bibind/bibind_binding.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/declarative/declarative.hpp"
#include "gui/declarative/names.hpp"
#include "gui/selector/selector_binding.hpp"
#include "gui/table_prototype/table_prototype_binding.hpp"
#include "gui/ui/control_records.hpp"
#include "gui/ui/ui_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::declarative {

namespace {

constexpr char kInstanceMeta[] = "component_base";
constexpr char kAccessorMeta[] = "instance_table_prop_base";
const char kDefaultMethods = 0;

// Chains of accessors, levels and fallbacks longer than this are taken for
// a cycle a script made.
constexpr int kDepthLimit = 1000;

bool is_instance(lua_State* L, int value) { return control_util::is_component(L, value); }

// Pushes the class's own record `field` (`event`, `state`, ...) of the
// instance, or nil.
void push_class_record(lua_State* L, int instance, const char* field) {
  // Leaves one value on each path, so a caller tests it with lua_istable and then pops it.
  push_raw(L, instance, "__class");
  if (lua_istable(L, -1)) {
    push_raw(L, -1, field);
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_pushnil(L);
    }
  }
}

// Whether the instance's level declares the event.
bool declares_event(lua_State* L, int instance, int name) {
  // A true entry is enough: `click = true` declares the event without a default handler, because
  // dispatch_event calls the entry only when it is a function. The lookup is raw, so events of a
  // base level do not count here.
  push_class_record(L, instance, "event");
  bool declared = false;
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, name);
    lua_rawget(L, -2);
    declared = lua_toboolean(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return declared;
}

// Pushes the path of keys of an accessor (empty for an instance's `prop`),
// cached in `__prop_name` and `__prop_name_str`.
void push_accessor_path(lua_State* L, int accessor) {
  accessor = lua_absindex(L, accessor);
  // A cached path is not rebuilt, so `__owner` and `__key` must be in place before the path is
  // first asked for; accessor_index sets both before it publishes a new accessor.
  if (push_raw(L, accessor, "__prop_name") == LUA_TTABLE) return;
  lua_pop(L, 1);
  std::vector<int> chain;
  lua_pushvalue(L, accessor);
  const int first = lua_gettop(L);
  // Each owner stays on the stack until the keys are collected, hence the stack check per step.
  // The walk ends at the accessor without an `__owner` table, which is the one standing for the
  // instance's `prop`.
  for (int depth = 0; push_raw(L, -1, "__owner") == LUA_TTABLE; ++depth) {
    if (depth > kDepthLimit) lua::raise(L, "table props nested too deep");
    luaL_checkstack(L, 4, "table props nested too deep");
  }
  lua_pop(L, 1);
  // The stack holds the accessor, its owner, its owner's owner ... : the
  // keys go outermost first.
  const int last = lua_gettop(L);
  lua_newtable(L);
  const int path = lua_gettop(L);
  lua_Integer n = 0;
  std::string text;
  // That outermost accessor has no `__key` and adds nothing. For the accessor of inst.a.b the loop
  // meets no key, then a, then b, which gives the path {a, b} and the text "a_b_".
  for (int i = last; i >= first; --i) {
    if (push_raw(L, i, "__key") == LUA_TNIL) {
      lua_pop(L, 1);
      continue;
    }
    text += lua::to_text(L, -1);
    text += '_';
    lua_rawseti(L, path, ++n);
  }
  lua_pushvalue(L, path);
  set_raw(L, accessor, "__prop_name");
  lua::push(L, text);
  set_raw(L, accessor, "__prop_name_str");
  lua_replace(L, first);
  lua_settop(L, first);
}

// Pushes the accessor's path followed by the key at `key`, and returns the
// change event name.
std::string push_full_path(lua_State* L, int accessor, int key) {
  key = lua_absindex(L, key);
  push_accessor_path(L, accessor);
  const int path = lua_gettop(L);
  // The keys are copied because the path table is the accessor's cache; appending to it would
  // lengthen the path for later uses. With the path {a, b} and the key c the result is {a, b, c}
  // and the name "on_prop_change_a_b_c". `accessor` must be an absolute index, as it is used again
  // after pushes.
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, path));
  lua_createtable(L, static_cast<int>(n) + 1, 0);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, path, i);
    lua_rawseti(L, -2, i);
  }
  lua_pushvalue(L, key);
  lua_rawseti(L, -2, n + 1);
  lua_remove(L, path);
  push_raw(L, accessor, "__prop_name_str");
  std::string name = "on_prop_change_" + lua::to_text(L, -1) + lua::to_text(L, key);
  lua_pop(L, 1);
  return name;
}

// Pushes the type text of a record's own `__type`, or nil.
bool raw_type_is(lua_State* L, int value, const char* type) {
  // Leaves the stack unchanged and answers by a raw read, so a `__type` inherited through a
  // metatable does not count. A value that is no table answers false.
  if (!lua_istable(L, value)) return false;
  push_raw(L, value, "__type");
  const bool yes = lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == type;
  lua_pop(L, 1);
  return yes;
}

// accessor[k]
int accessor_index(lua_State* L) {
  lua_settop(L, 2);
  push_raw(L, 1, "__prop");
  const int values = lua_gettop(L);
  push_raw(L, 1, "__ctrl");
  const int instance = lua_gettop(L);
  if (!lua_istable(L, values)) return 0;
  // An ordinary read rather than a raw one, so that values found through the fallback records
  // count as declared.
  lua_pushvalue(L, 2);
  lua_gettable(L, values);
  const int entry = lua_gettop(L);
  if (lua_isnil(L, entry)) {
    if (!lua_istable(L, instance)) return 0;
    // A name this level does not declare is asked of the base by its full key path, so nested
    // names keep their place: inst.a.b is looked up as {a, b}, not as b alone.
    push_full_path(L, 1, 2);
    const int path = lua_gettop(L);
    push_raw(L, instance, "base");
    control_util::push_ctrl_prop(L, -1, path);
    return 1;
  }
  if (is_accessor(L, entry)) return 1;
  if (raw_type_is(L, entry, "getset")) {
    // The computed prop's `get` receives the instance, the getset record and the key, and its
    // result is returned without being stored.
    lua_getfield(L, entry, "get");
    lua_pushvalue(L, instance);
    lua_pushvalue(L, entry);
    lua_pushvalue(L, 2);
    lua_call(L, 3, 1);
    return 1;
  }
  if (raw_type_is(L, entry, "props")) {
    // First read of a nested table prop on this instance. The accessor works over a new record
    // that falls back on the declared one, so later writes land in the new record and leave the
    // declaration alone. Storing the accessor under the key makes the next read take the
    // is_accessor branch and return the same object.
    push_fallback(L, entry);
    const int own = lua_gettop(L);
    push_accessor(L, own, instance);
    const int accessor = lua_gettop(L);
    lua_pushvalue(L, 1);
    set_raw(L, accessor, "__owner");
    lua_pushvalue(L, 2);
    set_raw(L, accessor, "__key");
    lua_pushvalue(L, 2);
    lua_pushvalue(L, accessor);
    lua_rawset(L, values);
    return 1;
  }
  return 1;
}

// accessor[k] = v
int accessor_newindex(lua_State* L) {
  lua_settop(L, 3);
  push_raw(L, 1, "__prop");
  const int values = 4;
  push_raw(L, 1, "__ctrl");
  const int instance = 5;
  // The literal indices 4 to 7 used in this function depend on the lua_settop above and on one
  // value being pushed per step.
  if (!lua_istable(L, values) || !lua_istable(L, instance)) return 0;
  lua_pushvalue(L, 2);
  lua_gettable(L, values);
  const int entry = 6;
  const bool declared = !lua_isnil(L, entry);
  // Writing the value already there ends before the setter, the store and the events. The
  // comparison is raw, so another table with the same contents counts as a change.
  if (declared && lua_rawequal(L, entry, 3)) return 0;
  const std::string event = push_full_path(L, 1, 2);
  const int path = 7;
  if (declared && raw_type_is(L, entry, "getset")) {
    // `set` receives the instance, the new value, the getset record and the key. Its result
    // decides the rest: a true one lets the change event and the bindings run, while nil or false
    // ends the write here.
    lua_getfield(L, entry, "set");
    lua_pushvalue(L, instance);
    lua_pushvalue(L, 3);
    lua_pushvalue(L, entry);
    lua_pushvalue(L, 2);
    lua_call(L, 4, 1);
    const bool go_on = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (!go_on) return 0;
  } else if (!declared) {
    push_raw(L, instance, "base");
    control_util::set_ctrl_prop(L, -1, path, 3);
    lua_pop(L, 1);
  } else {
    // A raw store keeps the write in this accessor's own record instead of a record it falls back
    // on. Writing nil removes the own entry, so a later read finds the fallback's value again, if
    // there is one.
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, values);
  }
  // The value is already stored, so a handler reading the prop sees the new one. Handlers on the
  // instance run before the bindings, and an error raised by a handler keeps the bindings from
  // running.
  dispatch_event(L, instance, event.c_str(), 3, 1);
  bibind::dispatch(L, instance, path, 3);
  return 0;
}

// The forwarding function of a base level's method. Upvalues: the
// instance it was read on, the base instance, the method.
int forward_to_base(lua_State* L) {
  const int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_insert(L, 1);
  // Replaces self by the base instance, so that the method works on its own level's record.
  // inst:foo(5) calls the method with (base, 5); a call whose first argument is some other object
  // passes through unchanged.
  if (n >= 1 && lua_rawequal(L, 2, lua_upvalueindex(1))) {
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_replace(L, 2);
  }
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

// Pushes the root control's `__component_parent`.
void push_component_parent(lua_State* L, int instance) {
  push_raw(L, instance, "ui");
  if (lua_istable(L, -1)) {
    push_raw(L, -1, "__component_parent");
    lua_remove(L, -2);
  } else {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}

// instance[k]
int instance_index(lua_State* L) {
  lua_settop(L, 2);
  // Tested before methods and props, so a method or prop named "parent" cannot be reached through
  // this lookup.
  if (lua_type(L, 2) == LUA_TSTRING && lua::to_view(L, 2) == "parent") {
    push_component_parent(L, 1);
    return 1;
  }
  if (push_raw(L, 1, "method") == LUA_TTABLE) {
    lua_pushvalue(L, 2);
    if (lua_gettable(L, -2) != LUA_TNIL) return 1;
    lua_pop(L, 1);
  }
  lua_settop(L, 2);
  push_raw(L, 1, "base");
  const int base = lua_gettop(L);
  // Reads the base's `method` record directly rather than indexing the base, so a prop of the base
  // is not mistaken for a method.
  if (is_instance(L, base) && push_raw(L, base, "method") == LUA_TTABLE) {
    lua_pushvalue(L, 2);
    if (lua_gettable(L, -2) != LUA_TNIL) {
      const int method = lua_gettop(L);
      // Binds the instance, the base and the method into a closure made anew on each read; a
      // caller should not rely on two reads comparing equal.
      lua_pushvalue(L, 1);
      lua_pushvalue(L, base);
      lua_pushvalue(L, method);
      lua::push<forward_to_base>(L, 3);
      return 1;
    }
  }
  // Neither level has a method of that name, so the props answer, and through their accessor the
  // base when the name is not declared here.
  lua_settop(L, 2);
  if (push_raw(L, 1, "prop") != LUA_TTABLE) return 0;
  lua_pushvalue(L, 2);
  lua_gettable(L, -2);
  return 1;
}

// instance[k] = v
int instance_newindex(lua_State* L) {
  lua_settop(L, 3);
  if (lua_type(L, 2) == LUA_TSTRING && lua::to_view(L, 2) == "parent") {
    push_raw(L, 1, "ui");
    if (!lua_istable(L, -1)) return 0;
    lua_pushvalue(L, 3);
    set_raw(L, -2, "__component_parent");
    return 0;
  }
  // An ordinary assignment, so with an accessor in `prop` the write runs accessor_newindex with
  // its setter and events.
  if (push_raw(L, 1, "prop") != LUA_TTABLE) lua::raise(L, "component instance without props");
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_settable(L, -3);
  return 0;
}

// ---- default methods ------------------------------------------------------

int m_nothing(lua_State*) { return 0; }

// Hands one value on to the base instance's `update`; at the level whose base is a plain control
// the chain ends without doing anything.
int m_update(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  push_raw(L, 1, "base");
  if (!is_instance(L, 3)) return 0;
  lua_getfield(L, 3, "update");
  lua_pushvalue(L, 3);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 0);
  return 0;
}

// The store is the fourth argument; the third is accepted but not used.
int m_new_child(lua_State* L) {
  lua_settop(L, 4);
  luaL_checktype(L, 1, LUA_TTABLE);
  return new_child(L, 1, 2, 4);
}

// Calls the named method of the base instance with the values from `first`
// on; returns its results, or `absent` results when the base is no instance.
int pass_to_base(lua_State* L, const char* method, int first, bool answer_false) {
  // `first` is 2 when the method's own arguments are to be passed, since self is replaced by the
  // base. For emit(self, name, x, y), n is 4 and the call gets 4 - 2 + 2 = 4 arguments: base,
  // name, x, y. The results start just above `base`, so their count is the new top minus that
  // index.
  const int n = lua_gettop(L);
  push_raw(L, 1, "base");
  const int base = lua_gettop(L);
  if (!is_instance(L, base)) {
    if (answer_false) {
      lua_pushboolean(L, 0);
      return 1;
    }
    return 0;
  }
  lua_getfield(L, base, method);
  lua_pushvalue(L, base);
  for (int i = first; i <= n; ++i) lua_pushvalue(L, i);
  lua_call(L, n - first + 2, LUA_MULTRET);
  return lua_gettop(L) - base;
}

int m_emit(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Fills a missing name with nil, so n is at least 2 and the count n - 2 of event values cannot
  // go negative.
  if (lua_gettop(L) < 2) lua_settop(L, 2);
  // A destroyed instance runs no handler any more.
  const bool destroyed = push_raw(L, 1, "__not_valid") != LUA_TNIL;
  lua_pop(L, 1);
  if (destroyed) {
    lua_pushboolean(L, 0);
    return 1;
  }
  const int n = lua_gettop(L);
  const std::string name = lua::to_text(L, 2);
  // The event stops at the first level that declares it, and the answer is true even if no handler
  // was there to run. An undeclared event moves down to the base, and false comes back when no
  // level takes it.
  if (lua_type(L, 2) == LUA_TSTRING && dispatch_event(L, 1, name.c_str(), 3, n - 2)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  return pass_to_base(L, "emit", 2, true);
}

int m_connect(lua_State* L) {
  lua_settop(L, 3);
  luaL_checktype(L, 1, LUA_TTABLE);
  // The handler is kept by the level that declares the event, because emit dispatches there.
  if (!declares_event(L, 1, 2)) return pass_to_base(L, "connect", 2, false);
  // One list of handlers and one of their connections per event: an index
  // freed by a disconnect may be taken again, and the connection record
  // tells a live connection from a stale one at that index.
  for (const char* field : {"__event_handlers", "__event_connections"}) {
    if (push_raw(L, 1, field) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      set_raw(L, 1, field);
    }
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, 2);
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
  }
  const int handlers = 4;
  const int connections = 5;
  // The length of a list with holes may be any border, but the slot after a border is free. With
  // handlers 1 to 3 and 2 removed, the new index is 2 or 4, and neither overwrites a live handler.
  const auto index = static_cast<lua_Integer>(lua_rawlen(L, handlers)) + 1;
  lua_pushvalue(L, 3);
  lua_rawseti(L, handlers, index);
  lua_createtable(L, 2, 0);
  lua_pushvalue(L, 2);
  lua_rawseti(L, -2, 1);
  lua_pushinteger(L, index);
  lua_rawseti(L, -2, 2);
  // The script gets the very table that is stored, because m_disconnect recognises a connection by
  // identity and not by its contents.
  lua_pushvalue(L, -1);
  lua_rawseti(L, connections, index);
  return 1;
}

int m_disconnect(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!lua_istable(L, 2)) return 0;
  lua_rawgeti(L, 2, 1);
  const int name = 3;
  if (!declares_event(L, 1, name)) {
    // pass_to_base forwards all values up to the top, so the name read above has to go first.
    lua_settop(L, 2);
    return pass_to_base(L, "disconnect", 2, false);
  }
  lua_rawgeti(L, 2, 2);
  const int index = 4;
  if (push_raw(L, 1, "__event_connections") != LUA_TTABLE) return 0;
  lua_pushvalue(L, name);
  if (lua_rawget(L, -2) != LUA_TTABLE) return 0;
  const int connections = lua_gettop(L);
  // A missing index reads as nil here, which cannot equal the connection table, so the raw store
  // with a nil key is never reached.
  lua_pushvalue(L, index);
  lua_rawget(L, connections);
  // Only the connection made at that index: a stale one finds another
  // record there (or none) and removes nothing.
  if (!lua_rawequal(L, -1, 2)) return 0;
  lua_pop(L, 1);
  lua_pushvalue(L, index);
  lua_pushnil(L);
  lua_rawset(L, connections);
  if (push_raw(L, 1, "__event_handlers") == LUA_TTABLE) {
    lua_pushvalue(L, name);
    if (lua_rawget(L, -2) == LUA_TTABLE) {
      lua_pushvalue(L, index);
      lua_pushnil(L);
      lua_rawset(L, -3);
    }
  }
  return 0;
}

// Pushes the state value (get_state).
void push_state(lua_State* L, int instance, int name) {
  instance = lua_absindex(L, instance);
  name = lua_absindex(L, name);
  // The order is the value set on this instance, then the class's declared `__value`, then the
  // base's get_state, then nil. Only nil moves the search on; a stored false is a valid answer.
  if (push_raw(L, instance, "__state") == LUA_TTABLE) {
    lua_pushvalue(L, name);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_isnil(L, -1)) return;
  }
  lua_pop(L, 1);
  push_class_record(L, instance, "state");
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, name);
    if (lua_rawget(L, -2) == LUA_TTABLE) {
      push_raw(L, -1, "__value");
      // Puts the value in the slot of the class record, so that popping the entry leaves the value
      // alone on top.
      lua_replace(L, -3);
      lua_pop(L, 1);
      if (!lua_isnil(L, -1)) return;
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  push_raw(L, instance, "base");
  if (!is_instance(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, -1, "get_state");
  lua_insert(L, -2);
  lua_pushvalue(L, name);
  lua_call(L, 2, 1);
}

int m_get_state(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  push_state(L, 1, 2);
  return 1;
}

int m_set_state(lua_State* L) {
  lua_settop(L, 3);
  luaL_checktype(L, 1, LUA_TTABLE);
  push_state(L, 1, 2);
  const int current = 4;
  // Setting the current value again runs no transition function. `current` may have come from the
  // class default or from the base.
  if (lua_rawequal(L, current, 3)) return 0;
  push_class_record(L, 1, "state");
  bool listed = false;
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, 2);
    // A state accepts the values listed as keys of its record. With mode = {__value = "idle", idle
    // = true, busy = f}, "busy" is taken at this level, while an unlisted value or nil is offered
    // to the base with the same arguments.
    if (lua_rawget(L, -2) == LUA_TTABLE && !lua_isnil(L, 3)) {
      lua_pushvalue(L, 3);
      listed = lua_rawget(L, -2) != LUA_TNIL;
    }
  }
  const int entry = lua_gettop(L);
  if (!listed) {
    lua_settop(L, 3);
    pass_to_base(L, "set_state", 2, false);
    return 0;
  }
  // The transition function gets the instance, the old value and the new value before the store.
  // While it runs get_state still gives the old value, and an error in it leaves the state
  // unchanged. If it sets the same state itself, the store below has the last word.
  if (lua_isfunction(L, entry)) {
    lua_pushvalue(L, entry);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, current);
    lua_pushvalue(L, 3);
    lua_call(L, 3, 0);
  }
  if (push_raw(L, 1, "__state") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, 1, "__state");
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, -3);
  return 0;
}

int m_select(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  selector::push_parsed(L, 2);
  selector::build(L, -1, 1);
  return 1;
}

int m_destroy(lua_State* L) {
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  // `on_destroy` runs first, while the base and the connected handlers are still in place, so it
  // can still read props and emit events.
  lua_getfield(L, 1, "on_destroy");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  push_raw(L, 1, "base");
  // A base that is itself an instance runs its whole destroy, its own `on_destroy` included; a
  // plain control at the end of the chain is destroyed directly.
  if (is_instance(L, 2)) {
    lua_getfield(L, 2, "destroy");
    lua_pushvalue(L, 2);
    lua_call(L, 1, 0);
  } else if (lua_istable(L, 2)) {
    control_util::destroy_ctrl(L, 2);
  }
  lua_settop(L, 1);
  // Set after the base has gone; from here on m_emit answers false without running a handler.
  lua_pushinteger(L, 1);
  set_raw(L, 1, "__not_valid");
  // Its connected handlers go with it.
  for (const char* field : {"__event_handlers", "__event_connections"}) {
    lua_pushnil(L);
    set_raw(L, 1, field);
  }
  control_util::unregister_part(L, 1);
  // The lua_settop above makes the parent land at 2 and its `child` list at 3, the indices used in
  // the next line.
  push_component_parent(L, 1);
  if (is_instance(L, 2) && push_raw(L, 2, "child") == LUA_TTABLE) ui::take_out_first(L, 3, 1);
  return 0;
}

// The view itself is an empty table, so its length has to come from the list in the upvalue.
int view_len(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(lua_rawlen(L, lua_upvalueindex(1))));
  return 1;
}

int view_read_only(lua_State* L) { lua::raise(L, "a part view is read-only"); }

int m_get_parts(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  // A nil name is ruled out before the raw read; a missing name or list gives an empty view
  // instead of an error.
  const bool found = push_raw(L, 1, "__part") == LUA_TTABLE && !lua_isnil(L, 2) &&
                     (lua_pushvalue(L, 2), lua_rawget(L, -2) == LUA_TTABLE);
  if (!found) lua_newtable(L);
  const int list = lua_gettop(L);
  lua_newtable(L);
  lua_createtable(L, 0, 3);
  lua_pushvalue(L, list);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, list);
  lua::push<view_len>(L, 1);
  lua_setfield(L, -2, "__len");
  lua::push<view_read_only>(L);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  return 1;
}

}  // namespace

// Decided by the metatable, so a script's table that merely has fields such as `__prop` is not
// taken for an accessor.
bool is_accessor(lua_State* L, int value) { return has_kept_metatable(L, value, kAccessorMeta); }

void push_fallback(lua_State* L, int prototype) {
  prototype = lua_absindex(L, prototype);
  lua_newtable(L);
  table_prototype::fall_back(L, -1, prototype);
}

void make_fallback(lua_State* L, int record) {
  record = lua_absindex(L, record);
  table_prototype::push_base(L);
  table_prototype::fall_back(L, record, -1);
  lua_pop(L, 1);
}

// Pushes the kept metatable `name` whose reads and writes go to the two
// functions.
template <lua_CFunction Index, lua_CFunction NewIndex>
void push_name_rules(lua_State* L, const char* name) {
  // A false answer means that the metatable was pushed with its rules already in place, so the two
  // functions are set once per state.
  if (!push_kept_metatable(L, name)) return;
  lua::push<Index>(L);
  lua_setfield(L, -2, "__index");
  lua::push<NewIndex>(L);
  lua_setfield(L, -2, "__newindex");
}

void push_instance_meta(lua_State* L) { push_name_rules<instance_index, instance_newindex>(L, kInstanceMeta); }

void push_accessor_meta(lua_State* L) { push_name_rules<accessor_index, accessor_newindex>(L, kAccessorMeta); }

void push_default_methods(lua_State* L) {
  if (push_kept(L, &kDefaultMethods)) return;
  static constexpr luaL_Reg kMethods[] = {
      {"init", lua::fn<m_nothing>},         {"update", lua::fn<m_update>},
      {"on_destroy", lua::fn<m_nothing>},   {"new_child", lua::fn<m_new_child>},
      {"emit", lua::fn<m_emit>},            {"connect", lua::fn<m_connect>},
      {"disconnect", lua::fn<m_disconnect>}, {"get_state", lua::fn<m_get_state>},
      {"set_state", lua::fn<m_set_state>},  {"select", lua::fn<m_select>},
      {"destroy", lua::fn<m_destroy>},      {"get_parts", lua::fn<m_get_parts>},
      {nullptr, nullptr}};
  lua_createtable(L, 0, 13);
  lua::set_functions(L, kMethods);
  // The table is its own `__index`, so it can serve directly as the metatable of a record that
  // lacks some methods.
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  keep(L, &kDefaultMethods);
}

// Sets neither `__owner` nor `__key`, which makes the result an outermost accessor with an empty
// path; accessor_index adds both for a nested one.
void push_accessor(lua_State* L, int values, int instance) {
  values = lua_absindex(L, values);
  instance = lua_absindex(L, instance);
  lua_createtable(L, 0, 4);
  lua_pushvalue(L, values);
  lua_setfield(L, -2, "__prop");
  lua_pushvalue(L, instance);
  lua_setfield(L, -2, "__ctrl");
  push_accessor_meta(L);
  lua_setmetatable(L, -2);
}

namespace {

void flatten_into(lua_State* L, int value, int depth);

// Pushes the flat copy of the value when it is a table prop, else the value.
void push_flat(lua_State* L, int value, int depth) {
  value = lua_absindex(L, value);
  if (depth > kDepthLimit) lua::raise(L, "table props nested too deep");
  // Both forms of a table prop end in a values record: an accessor holds it in `__prop`, and a
  // declared record of type "props" is one itself. Other values are returned as they are, so an
  // ordinary table is shared and not copied.
  if (is_accessor(L, value)) {
    push_raw(L, value, "__prop");
  } else if (raw_type_is(L, value, "props")) {
    lua_pushvalue(L, value);
  } else {
    lua_pushvalue(L, value);
    return;
  }
  flatten_into(L, lua_gettop(L), depth);
  lua_remove(L, -2);
}

// Pushes the flat record of a values record and the records it falls back
// on, farthest first, without the shared base.
void flatten_into(lua_State* L, int values, int depth) {
  values = lua_absindex(L, values);
  table_prototype::push_base(L);
  const int shared = lua_gettop(L);
  lua_newtable(L);
  const int chain = lua_gettop(L);
  lua_Integer n = 0;
  lua_pushvalue(L, values);
  // A record's metatable is the record it falls back on, so following metatables walks the chain,
  // nearest first. Collecting it first allows the loop below to run backwards.
  while (lua_istable(L, -1) && !lua_rawequal(L, -1, shared)) {
    if (n > kDepthLimit) lua::raise(L, "fallback chain too long");
    lua_pushvalue(L, -1);
    lua_rawseti(L, chain, ++n);
    if (!lua_getmetatable(L, -1)) break;
    lua_remove(L, -2);
  }
  lua_settop(L, chain);
  lua_newtable(L);
  const int out = lua_gettop(L);
  // Nearer records are written last and win: a declared {a = 1, b = 2} under an own {a = 5} gives
  // {a = 5, b = 2}.
  for (lua_Integer i = n; i >= 1; --i) {
    lua_rawgeti(L, chain, i);
    const int record = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, record)) {
      // The module's own bookkeeping keys stay out of the copy, which holds just the props.
      if (lua_type(L, -2) == LUA_TSTRING && gui::declarative::is_private_key(lua::to_view(L, -2))) {
        lua_pop(L, 1);
        continue;
      }
      // A nested accessor replaces the declared record of the same key without losing fields, as
      // its values record falls back on that declaration. The depth grows with the nesting, so a
      // prop that contains itself ends in an error.
      push_flat(L, -1, depth + 1);
      lua_pushvalue(L, -3);
      lua_insert(L, -2);
      // Takes the copied key and the flat value; the original key must remain on the stack,
      // because lua_next continues from it.
      lua_rawset(L, out);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_replace(L, shared);
  lua_settop(L, shared);
}

}  // namespace

void push_flat_table_prop(lua_State* L, int value) { push_flat(L, value, 0); }

bool dispatch_event(lua_State* L, int instance, const char* name, int first, int nvalues) {
  const int top = lua_gettop(L);
  instance = lua_absindex(L, instance);
  first = lua_absindex(L, first);
  lua_pushstring(L, name);
  const int key = lua_gettop(L);
  if (!declares_event(L, instance, key)) {
    lua_settop(L, top);
    return false;
  }
  // Room is reserved before the values are pushed again for a handler, as their number is up to
  // the caller of emit.
  luaL_checkstack(L, nvalues + 8, "too many event values");
  // Handlers run unprotected: an error in one leaves dispatch_event at once, and the handlers
  // after it do not run.
  auto call = [&](int function) {
    lua_pushvalue(L, function);
    lua_pushvalue(L, instance);
    for (int i = 0; i < nvalues; ++i) lua_pushvalue(L, first + i);
    lua_call(L, nvalues + 1, 0);
  };
  push_class_record(L, instance, "event");
  lua_pushvalue(L, key);
  lua_rawget(L, -2);
  if (lua_isfunction(L, -1)) call(lua_gettop(L));
  lua_settop(L, key);
  if (push_raw(L, instance, "__event_handlers") == LUA_TTABLE) {
    lua_pushvalue(L, key);
    if (lua_rawget(L, -2) == LUA_TTABLE) {
      // A copy: handlers may connect and disconnect while they run.
      const int list = lua_gettop(L);
      lua_newtable(L);
      const int copy = lua_gettop(L);
      lua_Integer n = 0;
      lua_pushnil(L);
      // Walked with lua_next because disconnects leave holes in the list. A handler disconnected
      // during the run is still called this time, and one connected during it waits for the next
      // event.
      while (lua_next(L, list)) {
        lua_rawseti(L, copy, ++n);
      }
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, copy, i);
        call(lua_gettop(L));
        lua_pop(L, 1);
      }
    }
  }
  lua_settop(L, top);
  return true;
}

int new_child(lua_State* L, int instance, int tmpl, int store) {
  instance = lua_absindex(L, instance);
  tmpl = lua_absindex(L, tmpl);
  store = lua_absindex(L, store);
  // The test comes before any push, so the answer 0 leaves the stack as it was.
  if (!control_util::is_template(L, tmpl)) return 0;
  push_raw(L, instance, "ui");
  const int root = lua_gettop(L);
  // The control is created under the instance's root control; the object found for it is then
  // moved to the instance itself, so the child belongs to the component and not just to its
  // control.
  create(L, tmpl, 0, lua_isnil(L, store) ? 0 : store, root);
  const int bind = lua_gettop(L);
  control_util::push_final_ext(L, bind - 1);
  const int child = lua_gettop(L);
  control_util::move_to_new_parent(L, child, instance);
  // The stack holds the root, the new control, the bind interface and the child. Copies of the
  // last two are written over the first two slots, bind interface first, so that the cut leaves
  // the child and the bind interface in that order.
  lua_pushvalue(L, child);
  lua_pushvalue(L, bind);
  lua_replace(L, root + 1);
  lua_replace(L, root);
  lua_settop(L, root + 1);
  return 2;
}

void push_part_owner(lua_State* L, int parent) {
  parent = lua_absindex(L, parent);
  // A component still being created takes precedence, so parts made while it is built go to it and
  // not to the owner of the surrounding control. With no such component and no parent table the
  // owner is nil.
  control_util::push_creating_top(L);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  if (lua_istable(L, parent)) control_util::push_owner(L, parent);
  else lua_pushnil(L);
}

}  // namespace framework::declarative
