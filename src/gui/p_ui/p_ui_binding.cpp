// The older control set's registry. `register` stores a type's template
// constructor, its definition in `class` and its creator; the control-tree
// compiler hands a template whose `class` names a type to that creator,
// which builds the instance in a fixed order: data, define, new_bind, the
// inner create, init, watch, the watchers on the caller's store, the event
// hooks. Every step that runs script code continues after a yield.
#include "gui/p_ui/p_ui_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/bind/bind_binding.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// Lets a table of functions act as a control type that is built from other controls. Registering a
// type leaves a template constructor and a creator in the registry; the creator later turns one
// template and the caller's store into an instance table plus an inner control tree. The instance
// finds its members in the control, then in the base class or the shared base behaviour. Creation
// is a state machine over fixed stack slots, so it can stop at a yield and resume. The p_ui
// helpers give native controls the same operations through the Lua stack.
const char kBehaviour = 0;  // the base behaviour every control falls back to

// ---- the base behaviour -----------------------------------------------------

// emit(self, event, ...): the template's callback under the event's name,
// then the bound handler; results are dropped.
int emit_after_handler(lua_State*, int, lua_KContext) { return 0; }

// ctx carries the argument count of base_emit, so the settop drops what the callback step left and
// keeps self, event and values. It is called directly when the callback returned or was absent,
// and as the continuation after a yield. A missing handler table or a non-function entry ends the
// event quietly.
int emit_after_callback(lua_State* L, int /*status*/, lua_KContext ctx) {
  const int args = static_cast<int>(ctx);  // 1 self, 2 event, 3.. values
  lua_settop(L, args);
  if (lua_getfield(L, 1, "_handlers") != LUA_TTABLE) return 0;
  lua_pushvalue(L, 2);
  if (lua_gettable(L, -2) != LUA_TFUNCTION) return 0;
  for (int i = 3; i <= args; ++i) lua_pushvalue(L, i);
  lua_callk(L, args - 2, 0, 0, &lua::continuation<emit_after_handler>);
  return 0;
}

// With emit(self, "on_x", a, b) args is 4, and both receivers are called with the two values a and
// b, without self or the event's name. Fewer than two arguments do nothing.
int base_emit(lua_State* L) {
  const int args = lua_gettop(L);
  if (args < 2) return 0;
  if (lua_getfield(L, 1, "_prop") == LUA_TTABLE) {
    lua_pushvalue(L, 2);
    if (lua_gettable(L, -2) == LUA_TFUNCTION) {
      for (int i = 3; i <= args; ++i) lua_pushvalue(L, i);
      lua_callk(L, args - 2, 0, args, &lua::continuation<emit_after_callback>);
    }
  }
  return emit_after_callback(L, LUA_OK, args);
}

// The watcher of one event's bind name: upvalues 1 the instance, 2 the
// event's name; called with (interface, value).
int handler_watcher(lua_State* L) {
  const int value = lua_gettop(L);
  if (value < 1 || lua_getfield(L, lua_upvalueindex(1), "_handlers") != LUA_TTABLE) return 0;
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, value);
  lua_rawset(L, -3);
  return 0;
}

// init_events(self, bind)
int base_init_events(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  if (push_raw(L, 1, "_handlers") == LUA_TTABLE) {
    lua_pushnil(L);
    // Reuses the table and empties it in place. Setting an existing field to nil is allowed during
    // lua_next, while adding one is not; the original key stays on the stack for the next step.
    while (lua_next(L, 3)) {
      lua_pop(L, 1);
      lua_pushvalue(L, -1);
      lua_pushnil(L);
      lua_rawset(L, 3);
    }
  } else {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, 1, "_handlers");
  }
  if (lua_getfield(L, 1, "event") != LUA_TTABLE) luaL_error(L, "an older control needs its list of events");
  const int events = lua_gettop(L);
  lua_getfield(L, 1, "_prop");
  const int prop = lua_gettop(L);
  int bind = 0;
  if (lua_istable(L, prop)) {
    lua_getfield(L, prop, "bind");
    if (lua_istable(L, -1)) bind = lua_gettop(L);
  }
  if (bind == 0) return 0;
  const lua_Integer n = luaL_len(L, events);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_geti(L, events, i);
    const int name = lua_gettop(L);
    if (lua_type(L, name) != LUA_TSTRING) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushvalue(L, name);
    const bool bound = lua_gettable(L, bind) != LUA_TNIL;
    lua_pop(L, 1);
    if (bound) {
      const std::string key(lua::to_view(L, name));
      lua_pushvalue(L, 1);
      lua_pushvalue(L, name);
      lua::push<handler_watcher>(L, 2);
      binds::watch(L, 2, key.c_str());
    }
    lua_settop(L, name - 1);
  }
  return 0;
}

// merge(self, from, to)
int base_merge(lua_State* L) {
  if (!lua_istable(L, 2) || !lua_istable(L, 3)) return 0;
  p_ui::merge(L, 2, 3);
  return 0;
}

// Returns nothing, which the creator receives as nil and takes as the sign to build the inner tree
// on the caller's store. A control that wants its own store supplies another new_bind, such as
// p_ui::new_bind.
int base_new_bind(lua_State*) { return 0; }

// Pushes the one behaviour table shared by controls registered without a base class. It is built
// on first use and kept under the address of kBehaviour, so that variable's value does not matter.
void push_behaviour(lua_State* L) {
  if (push_kept(L, &kBehaviour)) return;
  static const luaL_Reg functions[] = {
      {"emit", lua::fn<base_emit>},
      {"init_events", lua::fn<base_init_events>},
      {"merge", lua::fn<base_merge>},
      {"new_bind", lua::fn<base_new_bind>},
      {nullptr, nullptr},
  };
  lua_newtable(L);
  lua::set_functions(L, functions);
  keep(L, &kBehaviour);
}

// ---- the creator ------------------------------------------------------------

// Upvalues: 1 the type name, 2 the control, 3 the instance counter, 4 the
// instances' metatable. Stack: 1 template, 2 the caller's store, 3 the
// instance, 4 the inner template, 5 the store of the inner tree, 6 the
// inner root, 7 its bind interface, 8 the watch map.
enum Stage { kMade, kDefined, kBound, kCreated, kInitialised, kWatched, kHooked };

// Calls instance[name](instance) with `nresults` results; the step after it
// is `next`.
void call_member(lua_State* L, const char* name, int nresults, lua_KContext next, lua_KFunction k) {
  // The lookup goes through the instance's metatable, so the member may come from the control or
  // from its base.
  lua_getfield(L, 3, name);
  if (!lua_isfunction(L, -1)) {
    const std::string type(lua::to_view(L, lua_upvalueindex(1)));
    luaL_error(L, "older control %s has no %s", type.c_str(), name);
  }
  lua_pushvalue(L, 3);
  lua_callk(L, 1, nresults, next, k);
}

// A watcher on the caller's store: upvalue 1 the watch entry; drops the
// bind interface and passes the keys and the value.
int forward_watcher(lua_State* L) {
  const int args = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  for (int i = 2; i <= args; ++i) lua_pushvalue(L, i);
  return lua::call<lua::no_results>(L, args > 0 ? args - 1 : 0, 0, 0);
}

// The instance from `data` (slot 3): its metatable, then `_prop`.
void take_instance(lua_State* L) {
  if (!lua_istable(L, 3)) luaL_error(L, "data of an older control must give a table");
  // The metatable and _prop go onto the very table that data returned, so data has to return a new
  // table per call; a shared one would mix the templates of two instances.
  lua_pushvalue(L, lua_upvalueindex(4));
  lua_setmetatable(L, 3);
  lua_pushvalue(L, 1);
  lua_setfield(L, 3, "_prop");
}

// Whether the control lists `key` in `indexed`: its watcher takes indices
// before the value, so the bound name is written per index.
bool takes_indices(lua_State* L, const std::string& key) {
  const int top = lua_gettop(L);
  bool found = false;
  if (lua_getfield(L, lua_upvalueindex(2), "indexed") == LUA_TTABLE) {
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = 1; i <= n && !found; ++i) {
      lua_rawgeti(L, top + 1, i);
      found = lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == key;
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
  return found;
}

// The stage names the step that has just finished, and so which results lie on the stack. After a
// yield it arrives as the continuation's context; without one the loop sets the same value by
// hand, so the two must agree at each call. Every case first cuts the stack to the slots filled so
// far.
int create_step(lua_State* L, int /*status*/, lua_KContext stage) {
  for (;;) {
    switch (stage) {
      case kMade:
        // The result of data is in slot 3. _prop must be set before define runs, since a
        // definition reads the caller's template from it.
        lua_settop(L, 3);
        take_instance(L);
        call_member(L, "define", 1, kDefined, &lua::continuation<create_step>);
        stage = kDefined;
        break;
      case kDefined:
        lua_settop(L, 4);
        call_member(L, "new_bind", 1, kBound, &lua::continuation<create_step>);
        stage = kBound;
        break;
      case kBound: {
        lua_settop(L, 5);
        // A new_bind that gave no table means the control shares the caller's store, which is
        // copied into slot 5 for the inner create.
        if (!lua_istable(L, 5)) {
          lua_pushvalue(L, 2);
          lua_replace(L, 5);
        }
        std::string name = "__cui__";
        name += std::to_string(lua_tointeger(L, lua_upvalueindex(3)));
        ui::push_ref(L, ui::data(L).ui);
        lua_getfield(L, -1, "create");
        lua_remove(L, -2);
        lua_pushvalue(L, 4);
        lua::push(L, name);
        lua_pushvalue(L, 5);
        lua_callk(L, 3, 2, kCreated, &lua::continuation<create_step>);
        stage = kCreated;
        break;
      }
      case kCreated:
        lua_settop(L, 7);
        // These fields are set before init, which may already use them: the select writes its
        // click handler through _impl. _parent holds the caller's store, not a control.
        lua_pushvalue(L, 6);
        lua_setfield(L, 3, "_ui");
        lua_pushvalue(L, 7);
        lua_setfield(L, 3, "_impl");
        lua_pushvalue(L, 2);
        lua_setfield(L, 3, "_parent");
        call_member(L, "init", 0, kInitialised, &lua::continuation<create_step>);
        stage = kInitialised;
        break;
      case kInitialised:
        lua_settop(L, 7);
        call_member(L, "watch", 1, kWatched, &lua::continuation<create_step>);
        stage = kWatched;
        break;
      case kWatched: {
        lua_settop(L, 8);
        binds::load(L, 2, 1);
        if (lua_istable(L, 8)) {
          lua_pushnil(L);
          while (lua_next(L, 8)) {
            if (lua_type(L, -2) == LUA_TSTRING) {
              const std::string key(lua::to_view(L, -2));
              // The closure takes the map's value as its upvalue, which leaves the key beneath it
              // for lua_next once binds::watch has taken the closure.
              lua::push<forward_watcher>(L, 1);
              binds::watch(L, 2, key.c_str(), takes_indices(L, key));
            } else {
              lua_pop(L, 1);
            }
          }
        }
        lua_getfield(L, 3, "init_events");
        lua_pushvalue(L, 3);
        lua_pushvalue(L, 2);
        lua_callk(L, 2, 0, kHooked, &lua::continuation<create_step>);
        stage = kHooked;
        break;
      }
      default:
        // Reached with kHooked. The counter lives in the creator's upvalue, so it is kept per
        // registered type between calls. The result is the inner root, not the instance.
        lua_pushinteger(L, lua_tointeger(L, lua_upvalueindex(3)) + 1);
        lua_replace(L, lua_upvalueindex(3));
        lua_getfield(L, 3, "_ui");
        return 1;
    }
  }
}

// creator(template, store) -> the inner root.
int creator(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  if (lua_getfield(L, lua_upvalueindex(2), "data") != LUA_TFUNCTION) {
    const std::string type(lua::to_view(L, lua_upvalueindex(1)));
    luaL_error(L, "older control %s has no data", type.c_str());
  }
  lua_callk(L, 0, 1, kMade, &lua::continuation<create_step>);
  return create_step(L, LUA_OK, kMade);
}

// The template constructor: upvalue 1 the type name.
int constructor(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setfield(L, 1, "class");
  return 1;
}

// register(type, control, base_class)
int p_ui_register(lua_State* L) {
  lua_settop(L, 3);
  const std::string type(lua::check_view(L, 1));
  luaL_checktype(L, 2, LUA_TTABLE);
  p_ui::push_registry(L);
  const int registry = lua_gettop(L);
  lua_pushvalue(L, 1);
  lua::push<constructor>(L, 1);
  lua_setfield(L, registry, type.c_str());

  lua_createtable(L, 0, 1);
  // A base class takes the place of the shared behaviour, so emit and init_events must be
  // reachable through it; they are when it was itself registered as a control.
  if (lua_istable(L, 3)) {
    lua_pushvalue(L, 3);
  } else {
    push_behaviour(L);
  }
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, 2);
  if (push_raw(L, registry, "class") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, registry, "class");
  }
  lua_pushvalue(L, 2);
  lua_setfield(L, -2, type.c_str());
  lua_pop(L, 1);

  // These become the creator's upvalues in this order: name, control, counter, metatable.
  // Registering "select" thus gives registry.select and registry.create_select; registering a name
  // again replaces both and starts the counter at 1 again.
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_pushinteger(L, 1);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, 2);
  lua_setfield(L, -2, "__index");
  lua::push<creator>(L, 4);
  lua_setfield(L, registry, ("create_" + type).c_str());
  return 0;
}

}  // namespace

namespace p_ui {

// A reference of 0 means the registry is not open yet. `ui` is a C++ reference, so the second test
// sees a value stored during the load, where a copy would still hold 0.
void push_registry(lua_State* L) {
  auto& ui = ui::data(L);
  if (ui.old_controls == 0) host::ScriptState::of(L).load(L, module_names::p_ui);
  if (ui.old_controls == 0) luaL_error(L, "the older control set is missing");
  ui::push_ref(L, ui.old_controls);
}

// Calls the registry's `register` field, as a script would. base_class has to be an absolute
// index, because other values are pushed before it is read. The last settop also pops the control.
void register_control(lua_State* L, const char* type, int base_class) {
  const int control = lua_gettop(L);
  push_registry(L);
  lua_getfield(L, -1, "register");
  lua_remove(L, -2);
  lua_pushstring(L, type);
  lua_pushvalue(L, control);
  if (base_class != 0) {
    lua_pushvalue(L, base_class);
  } else {
    lua_pushnil(L);
  }
  lua_call(L, 3, 0);
  lua_settop(L, control - 1);
}

// The index is made absolute first, since pushing the value would make a relative one point at
// another slot.
void set_text(lua_State* L, int record, const char* field, std::string_view value) {
  record = lua_absindex(L, record);
  lua::push(L, value);
  lua_setfield(L, record, field);
}

void set_number(lua_State* L, int record, const char* field, double value) {
  record = lua_absindex(L, record);
  lua::push_number(L, value);
  lua_setfield(L, record, field);
}

void set_flag(lua_State* L, int record, const char* field, bool value) {
  record = lua_absindex(L, record);
  lua_pushboolean(L, value);
  lua_setfield(L, record, field);
}

// The new table stays on the stack and its absolute index is returned, so calls can be nested;
// callers cut the stack back with lua_settop.
int new_field(lua_State* L, int record, const char* field) {
  record = lua_absindex(L, record);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, record, field);
  return lua_gettop(L);
}

void make_template(lua_State* L, const char* type) {
  ui::push_ref(L, ui::data(L).ui);
  lua_getfield(L, -1, type);
  lua_remove(L, -2);
  lua_insert(L, -2);
  lua_call(L, 1, 1);
}

void push_new_store(lua_State* L) { binds::push_store(L, 0); }

// As a control's new_bind this keeps its inner names apart, so two selects can both use
// "__selected".
int new_bind(lua_State* L) {
  push_new_store(L);
  return 1;
}

void push_watch(lua_State* L, int self, std::initializer_list<std::pair<const char*, lua_CFunction>> entries) {
  self = lua_absindex(L, self);
  lua_createtable(L, 0, static_cast<int>(entries.size()));
  for (auto [name, f] : entries) {
    lua_pushvalue(L, self);
    lua_pushcclosure(L, f, 1);
    lua_setfield(L, -2, name);
  }
}

void queue_next(lua_State* L) {
  lua_pushcfunction(L, lua::fn<timers::next>);
  lua_insert(L, -2);
  lua_call(L, 1, 0);
}

void push_texts(lua_State* L, std::initializer_list<const char*> texts) {
  lua_createtable(L, static_cast<int>(texts.size()), 0);
  lua_Integer i = 0;
  for (const char* text : texts) {
    lua_pushstring(L, text);
    lua_rawseti(L, -2, ++i);
  }
}

void create(lua_State* L, const char* name, int store) {
  store = lua_absindex(L, store);
  ui::push_ref(L, ui::data(L).ui);
  lua_getfield(L, -1, "create");
  lua_remove(L, -2);
  lua_insert(L, -2);
  lua_pushstring(L, name);
  lua_pushvalue(L, store);
  // Called with lua_call, so the creation cannot yield here, unlike the lua_callk in create_step.
  // The root ends up below the interface.
  lua_call(L, 3, 2);
}

void add_child(lua_State* L, int control) {
  control = lua_absindex(L, control);
  lua_getfield(L, control, "add_child");
  lua_pushvalue(L, control);
  lua_rotate(L, -3, 2);
  lua_call(L, 2, 0);
}

void emit(lua_State* L, int self, const char* event, int nargs) {
  self = lua_absindex(L, self);
  lua_getfield(L, self, "emit");
  lua_pushvalue(L, self);
  lua_pushstring(L, event);
  // With two values, the order a, b, function, self, event becomes function, self, event, a, b.
  lua_rotate(L, -(nargs + 3), 3);
  lua_call(L, nargs + 2, 0);
}

void write(lua_State* L, int api, const char* name) { lua_setfield(L, api, name); }

void merge(lua_State* L, int from, int to) {
  from = lua_absindex(L, from);
  to = lua_absindex(L, to);
  lua_pushnil(L);
  while (lua_next(L, from)) {
    // lua_next needs the key again, so a copy goes to lua_settable. Equal keys in `to` are
    // overwritten, its other keys stay, and nested tables are shared rather than copied.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_settable(L, to);
  }
}

}  // namespace p_ui

int open_p_ui(lua_State* L) {
  host::ScriptState::of(L).load(L, module_names::ui);
  auto& ui = ui::data(L);
  // A second open returns the same registry, so types registered earlier are kept.
  if (ui.old_controls != 0) {
    ui::push_ref(L, ui.old_controls);
    return 1;
  }
  lua_createtable(L, 0, 4);
  const int registry = lua_gettop(L);
  lua::push<p_ui_register>(L);
  lua_setfield(L, registry, "register");
  lua_newtable(L);
  lua_setfield(L, registry, "class");
  lua_createtable(L, 0, 1);
  // Names the registry lacks are looked up in `ui`, so the builtin templates can be reached
  // through it as well.
  ui::push_ref(L, ui.ui);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, registry);
  lua_pushvalue(L, registry);
  ui.old_controls = ui::keep(L);
  lua_pushvalue(L, registry);
  set_base_member(L, "p_ui");
  lua_pop(L, 1);
  return 1;
}

}  // namespace framework
