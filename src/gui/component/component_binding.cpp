// Class-based components: `component` of `ui` declares a type, whose create
// function makes an instance of the type's class and builds it in a fixed
// order (define, after_define, placeholders, merge into the root, props,
// caller binds, the named create, initial props, init, tick, removal).
// Every step that runs script code (hooks, setters) continues after a yield.
#include "gui/component/component_binding.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/class/class_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/text/text_forms.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/bind/bind_binding.hpp"
#include "gui/ui/control_records.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// One record per script state. maker_index raises `placeholder_reads` and create_step sets it back
// to 0, which lets a creation without new placeholder reads skip the walk of its template.
struct ComponentData {
  std::map<std::string, int, std::less<>> declarations;  // name -> how often declared
  int placeholder_reads = 0;  // since the last conversion, over all components
};

ComponentData& state_data(lua_State* L) { return host::ScriptState::of(L).data<ComponentData>(); }

// Only the addresses of these four count: push_kept and keep take them as keys, so each must stay
// an object of its own.
const char kPlaceholders = 0;  // name -> its placeholder
const char kMaker = 0;         // the placeholder maker
const char kBaseClass = 0;
const char kFocusClass = 0;

// ---- small helpers ----------------------------------------------------------

std::string class_name(lua_State* L, int self) {
  lua_getfield(L, self, "__cname");
  std::string name = lua_type(L, -1) == LUA_TSTRING ? std::string(lua::to_view(L, -1)) : std::string();
  lua_pop(L, 1);
  return name;
}

// Logs the line and also returns it, so that a caller can raise the same text that went to the
// log.
std::string component_error(lua_State* L, int self, std::string_view text) {
  std::string line = "ui component[" + class_name(L, self) + "] ";
  line += text;
  log_line(L, host::Level::error, line);
  return line;
}

// Pushes self[name] (through the class) and self, ready for a call;
// returns false (pushing nothing) when it is not a function.
bool push_method(lua_State* L, int self, const char* name) {
  if (lua_getfield(L, self, name) != LUA_TFUNCTION) {
    lua_pop(L, 1);
    return false;
  }
  lua_pushvalue(L, self);
  return true;
}

void new_list_field(lua_State* L, int record, const char* field) {
  lua_newtable(L);
  lua_setfield(L, record, field);
}

// ---- placeholders -----------------------------------------------------------

void push_placeholders(lua_State* L) {
  if (push_kept(L, &kPlaceholders)) return;
  lua_newtable(L);
  keep(L, &kPlaceholders);
}

// The placeholder maker's reads: (maker, name) -> the name's placeholder.
int maker_index(lua_State* L) {
  // Each name has one table, made on its first read, so `self.bind.title` read twice gives the
  // same table. push_placeholder_name relies on this identity.
  push_placeholders(L);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) == LUA_TNIL) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, 2);
    lua_setfield(L, -2, "__bind_name");
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  // Reads of a known name count too, since its placeholder may have gone into a new template.
  ++state_data(L).placeholder_reads;
  return 1;
}

// Dropping writes keeps the maker empty, so every later read of a name still reaches maker_index.
int ignore_write(lua_State*) { return 0; }

void push_maker(lua_State* L) {
  if (push_kept(L, &kMaker)) return;
  lua_newtable(L);
  lua_createtable(L, 0, 2);
  lua::push<maker_index>(L);
  lua_setfield(L, -2, "__index");
  lua::push<ignore_write>(L);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  keep(L, &kMaker);
}

// Whether the value at `index` is a placeholder; when it is, its name is
// pushed.
bool push_placeholder_name(lua_State* L, int index, int placeholders) {
  // A `__bind_name` field alone is not enough: the table kept under that name must be this very
  // table. Both indices must be absolute, as the pushes here would shift relative ones.
  if (!lua_istable(L, index) || push_raw(L, index, "__bind_name") == LUA_TNIL) {
    if (lua_istable(L, index)) lua_pop(L, 1);
    return false;
  }
  lua_pushvalue(L, -1);
  lua_rawget(L, placeholders);
  const bool same = lua_rawequal(L, -1, index);
  lua_pop(L, 1);
  if (!same) lua_pop(L, 1);
  return same;
}

// The node's `bind` record (made when absent) is pushed.
void push_node_bind(lua_State* L, int node) {
  // A record made here is not on the node yet; convert_node puts it there at its end.
  if (lua_getfield(L, node, "bind") == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
}

// Moves the placeholders of one node into its `bind` record. With B as the maker, `{text =
// B.title, layout = {width = B.w}}` becomes `{layout = {}, bind = {text = "title", layout = {width
// = "w"}}}`. Records below that second level are not searched.
void convert_node(lua_State* L, int node, int placeholders) {
  const int top = lua_gettop(L);
  push_node_bind(L, node);
  const int bind = lua_gettop(L);
  // Keys first: the node changes as its placeholders are taken out.
  lua_newtable(L);
  const int keys = lua_gettop(L);
  lua_Integer n = 0;
  lua_pushnil(L);
  while (lua_next(L, node)) {
    lua_pop(L, 1);
    // Numbered entries are children, which convert_placeholders takes one by one. The key left on
    // the stack is the one lua_next goes on from.
    if (lua_type(L, -1) == LUA_TNUMBER) continue;
    if (lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == "bind") continue;
    lua_pushvalue(L, -1);
    lua_rawseti(L, keys, ++n);
  }
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, keys, i);
    const int key = lua_gettop(L);
    lua_pushvalue(L, key);
    lua_rawget(L, node);
    const int value = lua_gettop(L);
    if (push_placeholder_name(L, value, placeholders)) {
      lua_pushvalue(L, key);
      lua_insert(L, -2);
      lua_rawset(L, bind);
      lua_pushvalue(L, key);
      // A bound `array` stays on the node as 0, while any other bound key is removed from it.
      const bool array = lua_type(L, key) == LUA_TSTRING && lua::to_view(L, key) == "array";
      if (array) {
        lua_pushinteger(L, 0);
      } else {
        lua_pushnil(L);
      }
      lua_rawset(L, node);
    } else if (lua_istable(L, value)) {
      // One level down: the record's own placeholders.
      lua_newtable(L);
      const int found = lua_gettop(L);
      lua_pushnil(L);
      while (lua_next(L, value)) {
        if (push_placeholder_name(L, lua_gettop(L), placeholders)) {
          lua_pushvalue(L, -3);
          lua_insert(L, -2);
          lua_rawset(L, found);
        }
        lua_pop(L, 1);
      }
      lua_pushnil(L);
      // `found` is filled first, so a record without placeholders adds no empty sub-record to
      // `bind`.
      if (lua_next(L, found)) {
        lua_pop(L, 2);
        lua_pushvalue(L, key);
        // A sub-record already in `bind` under this key is extended; any other value there gives
        // way to a new record.
        if (lua_rawget(L, bind) != LUA_TTABLE) {
          lua_pop(L, 1);
          lua_newtable(L);
          lua_pushvalue(L, key);
          lua_pushvalue(L, -2);
          lua_rawset(L, bind);
        }
        const int sub = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, found)) {
          lua_pushvalue(L, -2);
          lua_insert(L, -2);
          lua_rawset(L, sub);
          lua_pushvalue(L, -1);
          lua_pushnil(L);
          lua_rawset(L, value);
        }
      }
    }
    lua_settop(L, keys);
  }
  lua_pushnil(L);
  // A node with nothing bound ends up without a `bind` field, even if it came with an empty one.
  const bool empty = lua_next(L, bind) == 0;
  if (!empty) lua_pop(L, 2);
  if (empty) {
    lua_pushnil(L);
  } else {
    lua_pushvalue(L, bind);
  }
  lua_setfield(L, node, "bind");
  lua_settop(L, top);
}

// The whole template tree, each node and then its numbered children.
void convert_placeholders(lua_State* L, int root) {
  // The index may be relative (create_step passes -1) and would point elsewhere after the first
  // push. A work list takes the place of recursion, so a deep tree costs no C stack, and `seen`
  // stops a shared or cyclic node from being converted twice.
  root = lua_absindex(L, root);
  push_placeholders(L);
  const int placeholders = lua_gettop(L);
  lua_newtable(L);  // nodes still to convert
  const int work = lua_gettop(L);
  lua_newtable(L);  // nodes seen
  const int seen = lua_gettop(L);
  lua_Integer n = 0;
  lua_pushvalue(L, root);
  lua_rawseti(L, work, ++n);
  while (n > 0) {
    lua_rawgeti(L, work, n);
    lua_pushnil(L);
    lua_rawseti(L, work, n--);
    const int node = lua_gettop(L);
    lua_pushvalue(L, node);
    if (!lua_istable(L, node) || lua_rawget(L, seen) != LUA_TNIL) {
      lua_settop(L, seen);
      continue;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, node);
    lua_pushboolean(L, 1);
    lua_rawset(L, seen);
    convert_node(L, node, placeholders);
    // Children go on the work list last first, so they convert in order.
    lua_Integer count = 0;
    // Counting ends at the first nil, so a child after a gap is not reached.
    while (lua_geti(L, node, count + 1) != LUA_TNIL) {
      lua_pop(L, 1);
      ++count;
    }
    lua_pop(L, 1);
    // Child 1 and all its descendants are done before child 2 is taken, because new work goes on
    // the end the loop takes from.
    for (lua_Integer i = count; i >= 1; --i) {
      lua_geti(L, node, i);
      lua_rawseti(L, work, ++n);
    }
    lua_settop(L, seen);
  }
  lua_settop(L, placeholders - 1);
}

// ---- the steps of creation ------------------------------------------------

// instantiation_args: a one-level copy of the caller's template.
void set_instantiation_args(lua_State* L, int self, int t) {
  // Nested records are shared with the caller's template, not copied. The props access later reads
  // the caller's values from this table.
  lua_newtable(L);
  lua_pushnil(L);
  while (lua_next(L, t)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -4);
  }
  lua_setfield(L, self, "instantiation_args");
}

// children: the caller's numbered child templates, bound against its store.
void set_children(lua_State* L, int self, int t) {
  lua_newtable(L);
  for (lua_Integer i = 1; lua_geti(L, t, i) != LUA_TNIL; ++i) {
    // The mark is written into the caller's own child tables, which `children` shares. An entry
    // that is not a table is listed without it.
    if (lua_istable(L, -1)) {
      lua_pushboolean(L, 1);
      lua_setfield(L, -2, "_use_outer");
    }
    lua_rawseti(L, -2, i);
  }
  lua_pop(L, 1);
  lua_setfield(L, self, "children");
}

bool is_prop(lua_State* L, int self, int key) {
  // The definitions must have been moved to `__props_define` before merge_props_to_root asks;
  // without that table no key is a prop.
  if (lua_getfield(L, self, "__props_define") != LUA_TTABLE) {
    lua_pop(L, 1);
    return false;
  }
  lua_pushvalue(L, key);
  const bool defined = lua_rawget(L, -2) != LUA_TNIL;
  lua_pop(L, 2);
  return defined;
}

// Merges the entries of the record at `from` into the record at `into`,
// records into records key by key.
void merge_records(lua_State* L, int into, int from, int depth) {
  // Records that contain themselves on both sides would recurse without end; the limit turns that
  // into an error.
  if (depth > text::kMaxNesting) lua::raise(L, "records nested too deeply to merge");
  luaL_checkstack(L, 6, "records nested too deeply to merge");
  lua_pushnil(L);
  while (lua_next(L, from)) {
    const int value = lua_gettop(L);
    lua_pushvalue(L, value - 1);
    lua_rawget(L, into);
    // Only two different records are merged in place: `{w = 1, h = 2}` with `{w = 5}` gives `{w =
    // 5, h = 2}`. Otherwise the incoming value replaces the old one, and a record is then shared,
    // not copied.
    if (lua_istable(L, -1) && lua_istable(L, value) && !lua_rawequal(L, -1, value)) {
      merge_records(L, lua_gettop(L), value, depth + 1);
      lua_pop(L, 2);
      continue;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, value - 1);
    lua_insert(L, -2);
    lua_rawset(L, into);
  }
}

// The caller's keys reach the root of the component's template.
void merge_props_to_root(lua_State* L, int self, int t) {
  const int top = lua_gettop(L);
  lua_getfield(L, self, "template");
  const int root = lua_gettop(L);
  if (!lua_istable(L, root)) lua::raise(L, component_error(L, self, "have no tempalte."));
  // The default name goes in before the merge, so a `name` passed by the caller as a plain key
  // still replaces it.
  if (push_raw(L, root, "name") == LUA_TNIL) {
    lua::push(L, class_name(L, self));
    set_raw(L, root, "name");
  }
  lua_pop(L, 1);
  lua_pushnil(L);
  while (lua_next(L, t)) {
    const int value = lua_gettop(L);
    const int key = value - 1;
    bool skip = lua_type(L, key) != LUA_TSTRING;
    if (!skip) {
      const std::string_view k = lua::to_view(L, key);
      // watch_props handles `bind` on the caller's store, and props are written through the props
      // access, so neither belongs on the root. Numbered entries were left out above because
      // set_children lists them.
      skip = k == "bind" || k == "__ui_type" || k == "imgui_slot" || is_prop(L, self, key);
    }
    if (!skip) {
      lua_pushvalue(L, key);
      lua_rawget(L, root);
      if (lua_istable(L, -1) && lua_istable(L, value) && !lua_rawequal(L, -1, value)) {
        merge_records(L, lua_gettop(L), value, 1);
      } else {
        lua_pushvalue(L, key);
        lua_pushvalue(L, value);
        lua_rawset(L, root);
      }
    }
    // Leaves the key alone on top, as lua_next needs it.
    lua_settop(L, key);
  }
  lua_settop(L, top);
}

// ---- the props access -------------------------------------------------------

// The access's own state, a table no script sees: `defs`, `caller`,
// `values`, `written`, `raw` (the raw set of each prop) and `class`.

void raise_undefined(lua_State* L, int state, int key, const char* what) {
  lua_getfield(L, state, "class");
  luaL_error(L, "ui component[%s] %s prop %s", lua_tostring(L, -1), what, luaL_tolstring(L, key, nullptr));
}

// (access, key) -> the prop's value. Upvalue: the state.
int props_index(lua_State* L) {
  // Looks at the written value first, then the caller's, then the default. `written` is kept apart
  // from `values` because a table cannot hold nil: a prop set to nil reads as nil instead of
  // falling back to the default.
  const int state = lua_upvalueindex(1);
  lua_getfield(L, state, "written");
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) != LUA_TNIL) {
    lua_getfield(L, state, "values");
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
  }
  // This comes before the look into `defs`, so a key the caller passed can be read even when it is
  // not a declared prop.
  lua_getfield(L, state, "caller");
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) != LUA_TNIL) return 1;
  lua_getfield(L, state, "defs");
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) != LUA_TTABLE) raise_undefined(L, state, 2, "reads no");
  lua_getfield(L, -1, "default");
  return 1;
}

// raw set (value) -> value: stores without the setter. Upvalues: the
// state, the key.
int props_raw_set(lua_State* L) {
  // Lets a setter store a value without running itself again, which an assignment to the access
  // would do. The value is returned so that a setter can end with this call; props_setter_done
  // then stores the same value once more.
  lua_settop(L, 1);
  const int state = lua_upvalueindex(1);
  lua_getfield(L, state, "values");
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, 1);
  lua_rawset(L, -3);
  lua_getfield(L, state, "written");
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_settop(L, 1);
  return 1;
}

// After the setter: its result, on top, replaces the stored value unless
// it is absent. Stack: access, key, value, result.
int props_setter_done(lua_State* L, int /*status*/, lua_KContext /*ctx*/) {
  // Only nil leaves the stored value alone; a setter that returns false stores false.
  if (lua_gettop(L) < 4 || lua_isnil(L, 4)) return 0;
  lua_getfield(L, lua_upvalueindex(1), "values");
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 4);
  lua_rawset(L, -3);
  return 0;
}

// (access, key, value): a write through the setter. Upvalue: the state.
int props_newindex(lua_State* L) {
  // Calls the setter as (value, previous, default, raw set). The value is stored and marked as
  // written beforehand, so a setter that reads its own prop sees the new value, and the value
  // stays if the setter raises.
  lua_settop(L, 3);
  const int state = lua_upvalueindex(1);
  lua_getfield(L, state, "defs");
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) != LUA_TTABLE) raise_undefined(L, state, 2, "writes no");
  lua_replace(L, 4);
  lua_settop(L, 4);
  constexpr int def = 4;
  lua_getfield(L, state, "values");  // 5
  lua_pushvalue(L, 2);
  // This is nil on the first write: the caller's value and the default do not count as previous
  // ones.
  lua_rawget(L, 5);  // 6: the previous stored value
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, 5);
  lua_getfield(L, state, "written");
  lua_pushvalue(L, 2);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  if (lua_getfield(L, def, "setter") == LUA_TNIL) return 0;  // 7
  lua_pushvalue(L, 3);                                          // 8
  lua_pushvalue(L, 6);                                          // 9
  lua_getfield(L, def, "default");                              // 10
  lua_getfield(L, state, "raw");
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) == LUA_TNIL) {  // the prop's raw set, one function per prop
    lua_pop(L, 1);
    lua_pushvalue(L, state);
    lua_pushvalue(L, 2);
    lua::push<props_raw_set>(L, 2);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_remove(L, -2);  // 11
  // The setter and its four arguments move from slots 7-11 to 4-8, over the definition and the
  // working values, so that the one result lands in slot 4 where props_setter_done expects it.
  // Copying upwards reads slots 7 and 8 before they are overwritten.
  for (int i = 0; i < 5; ++i) lua_copy(L, 7 + i, 4 + i);
  lua_settop(L, 8);
  return lua::call<props_setter_done>(L, 4, 1, 0);
}

// __build_props: the props access over the prop definitions.
void build_props(lua_State* L, int self) {
  // Takes over the `props` field, so the definitions that define left there must already be in
  // `__props_define`. Each call starts with empty `values` and `written`; nothing written through
  // an earlier access carries over.
  lua_createtable(L, 0, 6);
  const int state = lua_gettop(L);
  lua_getfield(L, self, "__props_define");
  lua_setfield(L, state, "defs");
  lua_getfield(L, self, "instantiation_args");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
  }
  lua_setfield(L, state, "caller");
  for (const char* field : {"values", "written", "raw"}) new_list_field(L, state, field);
  lua::push(L, class_name(L, self));
  lua_setfield(L, state, "class");
  // The access holds no fields of its own, so that reads and writes reach the two functions below.
  lua_newtable(L);  // the access
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, state);
  lua::push<props_index>(L, 1);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, state);
  lua::push<props_newindex>(L, 1);
  lua_pushvalue(L, -1);
  lua_setfield(L, state, "write");
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_setfield(L, self, "props");
  lua_pop(L, 1);
}

// Pushes the access's write function (the access's __newindex).
void push_props_write(lua_State* L, int access) {
  // Callers run this function with a continuation instead of assigning to the access: lua_settable
  // takes no continuation, so a setter that yields inside it would raise an error.
  if (!lua_getmetatable(L, access)) lua::raise(L, "the component has no props");
  lua_getfield(L, -1, "__newindex");
  lua_remove(L, -2);
}

// ---- caller binds -----------------------------------------------------------

// A caller's bound value of a prop. Upvalues: the instance, the prop name.
// Called with (level, value) or (level, sub-keys..., value).
int caller_bind_watcher(lua_State* L) {
  // The value comes last in both forms, so the level and any sub-keys are skipped without telling
  // the forms apart.
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  // The watcher sits on the caller's store and may be called after the component was removed; the
  // write is then ignored.
  if (raw_flag(L, self, "__is_removed")) return 0;
  if (lua_getfield(L, self, "props") != LUA_TTABLE) return 0;
  const int access = lua_gettop(L);
  push_props_write(L, access);
  lua_pushvalue(L, access);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, value);
  return lua::call<lua::no_results>(L, 3, 0, 0);
}

// __watch_props: the caller's binds of props, on the caller's store.
void watch_props(lua_State* L, int self, int t, int store) {
  const int top = lua_gettop(L);
  if (lua_getfield(L, t, "bind") != LUA_TTABLE) {
    lua_settop(L, top);
    return;
  }
  const int bind = lua_gettop(L);
  const std::string name = class_name(L, self);
  lua_newtable(L);
  const int empty = lua_gettop(L);
  lua_Integer n = 0;
  lua_pushnil(L);
  while (lua_next(L, bind)) {
    // Keys bound to an empty name are gathered, logged and taken out of the caller's own `bind`
    // record before load gets the node.
    if (lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) == 0) {
      lua_pushvalue(L, -2);
      lua_rawseti(L, empty, ++n);
    }
    lua_pop(L, 1);
  }
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, empty, i);
    log_line(L, host::Level::error, name + "的bind." + lua::to_text(L, -1) + "为空");
    lua_pushnil(L);
    lua_rawset(L, bind);
  }
  // binds::watch registers on the store's current node, so the caller's node has to be loaded
  // first.
  binds::load(L, store, t);
  lua_getfield(L, self, "__props_define");
  const int defs = lua_gettop(L);
  if (lua_istable(L, defs)) {
    lua_pushnil(L);
    while (lua_next(L, defs)) {
      lua_pop(L, 1);
      if (lua_type(L, -1) != LUA_TSTRING) continue;
      // A copy is looked up, so the key itself stays for lua_next. It is known to be a string, so
      // the lua_tostring below does not convert it in place, which would upset the walk.
      lua_pushvalue(L, -1);
      if (lua_rawget(L, bind) == LUA_TNIL) {
        lua_pop(L, 1);
        continue;
      }
      lua_pop(L, 1);
      lua_pushvalue(L, self);
      lua_pushvalue(L, -2);
      lua::push<caller_bind_watcher>(L, 2);
      // watch pops the closure, which leaves the key on top for the next round.
      binds::watch(L, store, lua_tostring(L, -2));
    }
  }
  lua_settop(L, top);
}

// ---- initial props ----------------------------------------------------------

// Pushes the names of the props that have a value (the caller's, else the
// default), in ascending priority.
void push_initial_props(lua_State* L, int self) {
  lua_getfield(L, self, "__props_define");
  const int defs = lua_gettop(L);
  lua_getfield(L, self, "instantiation_args");
  const int caller = lua_gettop(L);
  std::vector<std::pair<double, int>> order;  // priority, position in `names`
  lua_newtable(L);
  const int names = lua_gettop(L);
  if (lua_istable(L, defs)) {
    lua_pushnil(L);
    while (lua_next(L, defs)) {
      const int def = lua_gettop(L);
      bool given = false;
      if (lua_istable(L, caller)) {
        lua_pushvalue(L, def - 1);
        given = lua_rawget(L, caller) != LUA_TNIL;
        lua_pop(L, 1);
      }
      // A prop without a priority counts as 0: props with 10, none and -1 are ordered -1, none,
      // 10.
      double priority = 0;
      if (lua_istable(L, def)) {
        // A default of false counts as a value. With neither a caller's value nor a default the
        // prop is left out, and its setter does not run at creation.
        if (!given) {
          given = lua_getfield(L, def, "default") != LUA_TNIL;
          lua_pop(L, 1);
        }
        lua_getfield(L, def, "priority");
        priority = lua_tonumber(L, -1);
        lua_pop(L, 1);
      }
      if (given) {
        const int position = static_cast<int>(order.size()) + 1;
        order.emplace_back(priority, position);
        lua_pushvalue(L, def - 1);
        lua_rawseti(L, names, position);
      }
      lua_pop(L, 1);
    }
  }
  // Equal priorities keep the order of lua_next, which Lua leaves unspecified, so props that
  // depend on each other need different priorities.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  lua_createtable(L, static_cast<int>(order.size()), 0);
  for (size_t i = 0; i < order.size(); ++i) {
    lua_rawgeti(L, names, order[i].second);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  // The result takes the first slot used here and the rest is cut off, so exactly one value is
  // pushed.
  lua_replace(L, defs);
  lua_settop(L, defs);
}

// Pushes the initial value of prop `key`: the caller's, else the default.
void push_initial_value(lua_State* L, int self, int key) {
  lua_getfield(L, self, "instantiation_args");
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, key);
    // A false from the caller is a value and wins over the default.
    if (lua_rawget(L, -2) != LUA_TNIL) {
      lua_remove(L, -2);
      return;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  lua_getfield(L, self, "__props_define");
  lua_pushvalue(L, key);
  if (!lua_istable(L, -2) || lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pop(L, 2);
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, -1, "default");
  lua_replace(L, -3);
  lua_pop(L, 1);
}

// __set_default_props (self): writes the initial props one by one. Stack:
// 1 self, 2 the names in order, 3 the next position.
int set_default_props_step(lua_State* L, int /*status*/, lua_KContext /*ctx*/) {
  // C locals do not survive a yield, so the position lives in slot 3. It moves on before the call,
  // and a setter that yields therefore resumes the loop at the next prop.
  for (;;) {
    lua_settop(L, 3);
    const lua_Integer next = lua_tointeger(L, 3);
    if (lua_rawgeti(L, 2, next) == LUA_TNIL) return 0;
    const int key = lua_gettop(L);
    lua_pushinteger(L, next + 1);
    lua_replace(L, 3);
    lua_getfield(L, 1, "props");
    const int access = lua_gettop(L);
    // Initial values take the same way as later writes, so each one is marked as written and runs
    // its setter.
    push_props_write(L, access);
    lua_pushvalue(L, access);
    lua_pushvalue(L, key);
    push_initial_value(L, 1, key);
    lua_callk(L, 3, 0, 0, &lua::continuation<set_default_props_step>);
  }
}

int base_set_default_props(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  push_initial_props(L, 1);
  lua_pushinteger(L, 1);
  return set_default_props_step(L, LUA_OK, 0);
}

// ---- removal ------------------------------------------------------------------

// __remove_all (self): the remembered handles go, newest first, and the
// instance lets go of what it held. Stack: 1 self, 2 the handles, 3 the
// next position (counting down).
int remove_all_step(lua_State* L, int /*status*/, lua_KContext /*ctx*/) {
  // The position is lowered before `remove` is called, so a resumed run goes on with the next
  // older handle: three handles go 3, 2, 1.
  for (;;) {
    lua_settop(L, 3);
    const lua_Integer next = lua_tointeger(L, 3);
    if (next < 1) break;
    lua_pushinteger(L, next - 1);
    lua_replace(L, 3);
    lua_rawgeti(L, 2, next);
    const int handle = lua_gettop(L);
    // auto_remove made this test when the handle came in, but the handle may have changed since.
    if (lua_getfield(L, handle, "remove") != LUA_TFUNCTION) continue;
    lua_pushvalue(L, handle);
    lua_callk(L, 1, 0, 0, &lua::continuation<remove_all_step>);
  }
  // Cleared after the last handle, so a `remove` can still reach the instance's `ui` and `props`.
  // With the list gone, a repeated `__remove_all` does not call the same handles again.
  for (const char* field : {"__auto_remove_triggers", "__props_define", "children", "props", "bind", "ui"}) {
    lua_pushnil(L);
    lua_setfield(L, 1, field);
  }
  return 0;
}

int base_remove_all(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  if (lua_getfield(L, 1, "__auto_remove_triggers") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
  }
  lua_pushinteger(L, static_cast<lua_Integer>(lua_rawlen(L, 2)));
  return remove_all_step(L, LUA_OK, 0);
}

// The root's `on_remove`: the earlier one, the removed mark, the hook,
// then the handles. Upvalues: the instance, the earlier `on_remove`.
enum RemovalStage : lua_KContext { kEarlierRan = 1, kHookRan, kAllRemoved };

// `stage` names what has just finished. Each case sets the next stage before its call, so the loop
// goes on at the same place whether the hook returns at once or yields and comes back through the
// continuation.
int chained_remove_step(lua_State* L, int /*status*/, lua_KContext stage) {
  const int self = lua_upvalueindex(1);
  for (;;) {
    switch (stage) {
      case kEarlierRan:
        lua_pushboolean(L, 1);
        // Set before the hook runs, so caller_bind_watcher and focus_check do nothing from here
        // on.
        lua_setfield(L, self, "__is_removed");
        stage = kHookRan;
        // The hook comes ahead of `__remove_all`, while the instance still has its props, bind and
        // controls.
        if (push_method(L, self, "on_remove")) {
          lua_callk(L, 1, 0, kHookRan, &lua::continuation<chained_remove_step>);
        }
        break;
      case kHookRan:
        stage = kAllRemoved;
        if (push_method(L, self, "__remove_all")) {
          lua_callk(L, 1, 0, kAllRemoved, &lua::continuation<chained_remove_step>);
        }
        break;
      default:
        return 0;
    }
  }
}

int chained_remove(lua_State* L) {
  lua_settop(L, 0);
  // The second upvalue is nil when the root had no `on_remove`; the removal then starts with the
  // mark.
  if (lua_isfunction(L, lua_upvalueindex(2))) {
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_callk(L, 0, 0, kEarlierRan, &lua::continuation<chained_remove_step>);
  }
  return chained_remove_step(L, LUA_OK, kEarlierRan);
}

// ---- the tick ---------------------------------------------------------------

// Upvalue: the instance.
int component_tick(lua_State* L) {
  const int ms = lua_gettop(L) >= 1 ? 1 : 0;
  // The method is looked up on each tick, so one replaced after creation takes effect. Without an
  // argument it receives nil.
  if (!push_method(L, lua_upvalueindex(1), "on_update")) return 0;
  if (ms != 0) {
    lua_pushvalue(L, ms);
  } else {
    lua_pushnil(L);
  }
  return lua::call<lua::no_results>(L, 2, 0, 0);
}

// ---- __create ---------------------------------------------------------------

// Stack of __create: 1 self, 2 the caller's template, 3 the caller's store,
// 4 the new store; the named create's results above.
enum CreateStage : lua_KContext { kDefined = 1, kAfterDefined, kCreated, kPropsSet, kInitialised };

// Runs the creation in stages, `stage` being the one just finished; a script call that yields
// re-enters here with the stage it was given. Slots 1 to 4 carry what later stages need, so each
// case first cuts the stack back to them, kCreated keeping the three results above as well.
int create_step(lua_State* L, int /*status*/, lua_KContext stage) {
  constexpr int self = 1, t = 2, caller_store = 3, store = 4;
  for (;;) {
    switch (stage) {
      case kDefined: {
        lua_settop(L, store);
        // define leaves the prop definitions in `props`. They move away because build_props puts
        // the access under that name; without a table there the component has no props.
        if (lua_getfield(L, self, "props") != LUA_TTABLE) {
          lua_pop(L, 1);
          lua_newtable(L);
        }
        lua_setfield(L, self, "__props_define");
        lua_getfield(L, self, "template");
        const bool has_template = lua_istable(L, -1);
        lua_pop(L, 1);
        if (!has_template) {
          lua_getfield(L, t, "name");
          const std::string name = lua_isnil(L, -1) ? "unknow" : lua::to_text(L, -1);
          lua::raise(L, component_error(L, self, "[name:" + name + "] have no tempalte."));
        }
        stage = kAfterDefined;
        // The hook runs before the template is converted, merged and built, so what it adds to the
        // template, as focus_after_define does, becomes part of the control.
        if (push_method(L, self, "after_define")) {
          lua_callk(L, 1, 0, kAfterDefined, &lua::continuation<create_step>);
        }
        break;
      }
      case kAfterDefined: {
        lua_settop(L, store);
        auto& counts = state_data(L);
        // Without a placeholder read since the last conversion the walk is skipped. It comes
        // before the merge, so the caller's keys are not on the root yet.
        if (counts.placeholder_reads > 0) {
          counts.placeholder_reads = 0;
          lua_getfield(L, self, "template");
          convert_placeholders(L, -1);
          lua_pop(L, 1);
        }
        merge_props_to_root(L, self, t);
        build_props(L, self);
        // The access from build_props has to exist by now, since the watchers registered here
        // write through it.
        watch_props(L, self, t, caller_store);
        // The caller's store becomes the enclosing one of the component's own store, which fills
        // the slot that base_create reserved with nil.
        binds::push_store(L, caller_store);
        lua_replace(L, store);
        ui::push_ref(L, ui::data(L).ui);
        lua_getfield(L, -1, "create");
        lua_remove(L, -2);
        lua_getfield(L, self, "template");
        lua_getfield(L, self, "__cname");
        lua_pushvalue(L, store);
        stage = kCreated;
        // `create` of `ui` gets the template, the class name and the new store; its three results
        // land in slots 5 to 7.
        lua_callk(L, 3, 3, kCreated, &lua::continuation<create_step>);
        break;
      }
      case kCreated:
        lua_settop(L, store + 3);
        lua_pushvalue(L, store + 1);
        lua_setfield(L, self, "ui");
        lua_pushvalue(L, store + 2);
        // Takes the place of the placeholder maker that base_create put under `bind`.
        lua_setfield(L, self, "bind");
        lua_pushvalue(L, store + 3);
        lua_setfield(L, self, "__slot_ui");
        lua_settop(L, store);
        stage = kPropsSet;
        // The function is called directly, so a class's own `__set_default_props` is not used
        // here. `ui` and `bind` are already set, so setters can work with them.
        lua_pushcfunction(L, lua::fn<base_set_default_props>);
        lua_pushvalue(L, self);
        lua_callk(L, 1, 0, kPropsSet, &lua::continuation<create_step>);
        break;
      case kPropsSet:
        lua_settop(L, store);
        stage = kInitialised;
        // The initial props have been through their setters by now, so init can read and build on
        // them.
        if (push_method(L, self, "init")) {
          lua_callk(L, 1, 0, kInitialised, &lua::continuation<create_step>);
        }
        break;
      default: {
        lua_settop(L, store);
        lua_getfield(L, self, "ui");
        const int root = lua_gettop(L);
        // The method is tested for once, at this moment: if the class gains an `on_update` later,
        // this instance still has no tick.
        if (lua_getfield(L, self, "on_update") == LUA_TFUNCTION && lua_istable(L, root)) {
          ui::push_ref(L, ui::data(L).ticks);
          lua_pushvalue(L, self);
          lua::push<component_tick>(L, 1);
          lua_pushvalue(L, root);
          // The tick function is the key of the entry and the root control its value.
          lua_rawset(L, -3);
        }
        lua_settop(L, root);
        if (lua_istable(L, root)) {
          // The root's present `on_remove`, or nil, becomes the second upvalue. As this happens
          // after init, a function that init put on the root is kept and runs first.
          lua_pushvalue(L, self);
          push_raw(L, root, "on_remove");
          lua::push<chained_remove>(L, 2);
          set_raw(L, root, "on_remove");
        }
        lua_getfield(L, self, "__slot_ui");
        return 2;
      }
    }
  }
}

// __create (self, caller's template, caller's store) -> root control, slot.
int base_create(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  if (!lua_istable(L, 3)) luaL_typeerror(L, 3, "bind store");
  lua_pushnil(L);  // 4: the component's own store
  if (!lua_istable(L, 2)) lua::raise(L, component_error(L, 1, "have no props."));
  if (lua_getfield(L, 1, "define") != LUA_TFUNCTION) {
    lua::raise(L, component_error(L, 1, "have no define function."));
  }
  lua_pop(L, 1);
  // Both fields are filled before define runs, so it can use the caller's values and children
  // while it makes the template.
  set_instantiation_args(L, 1, 2);
  set_children(L, 1, 2);
  // The real bind interface does not exist before the controls do. Until then the maker answers,
  // so `text = self.bind.title` in define leaves a placeholder that convert_node turns into
  // `bind.text = "title"`.
  push_maker(L);
  lua_setfield(L, 1, "bind");
  push_method(L, 1, "define");
  lua_callk(L, 1, 0, kDefined, &lua::continuation<create_step>);
  // Reached when define returned without yielding; after a yield the continuation enters
  // create_step with the same stage.
  return create_step(L, LUA_OK, kDefined);
}

// ---- the other operations -----------------------------------------------------

int base_error(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  std::string text;
  for (int i = 2; i <= lua_gettop(L); ++i) {
    text += luaL_tolstring(L, i, nullptr);
    // luaL_tolstring pushes its text. Without this pop the top would grow with each round and the
    // loop would not end.
    lua_pop(L, 1);
  }
  component_error(L, 1, text);
  return 0;
}

// This and the next operations offer single creation steps to scripts. base_create and create_step
// call the functions behind them directly, so overriding one of these names in a class does not
// change what `__create` does.
int base_set_instantiation_args(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  set_instantiation_args(L, 1, 2);
  return 0;
}

int base_set_children(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  set_children(L, 1, 2);
  return 0;
}

int base_merge_props_to_root(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  merge_props_to_root(L, 1, 2);
  return 0;
}

int base_build_props(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  build_props(L, 1);
  return 0;
}

int base_watch_props(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  luaL_checktype(L, 3, LUA_TTABLE);
  watch_props(L, 1, 2, 3);
  return 0;
}

// A value that is no table or userdata, or whose `remove` is not a function, is ignored without an
// error. The list is made with the first handle.
void auto_remove(lua_State* L, int self, int handle) {
  self = lua_absindex(L, self);
  handle = lua_absindex(L, handle);
  const int type = lua_type(L, handle);
  if (type != LUA_TTABLE && type != LUA_TUSERDATA) return;
  const bool removable = lua_getfield(L, handle, "remove") == LUA_TFUNCTION;
  lua_pop(L, 1);
  if (!removable) return;
  if (lua_getfield(L, self, "__auto_remove_triggers") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, self, "__auto_remove_triggers");
  }
  ui::append(L, -1, handle);
  lua_pop(L, 1);
}

int base_auto_remove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  auto_remove(L, 1, 2);
  return 0;
}

// Stands in for hooks a class does not define, so a subclass can also call its base's hook without
// testing for it.
int do_nothing(lua_State*) { return 0; }

// `on_update` has no default here: create_step takes its presence as the sign to register a tick,
// so a default would make every component tick.
const luaL_Reg kBaseOperations[] = {
    {"__create", lua::fn<base_create>},
    {"__error", lua::fn<base_error>},
    {"__set_instantiation_args", lua::fn<base_set_instantiation_args>},
    {"__set_children", lua::fn<base_set_children>},
    {"__merge_props_to_root", lua::fn<base_merge_props_to_root>},
    {"__build_props", lua::fn<base_build_props>},
    {"__watch_props", lua::fn<base_watch_props>},
    {"__set_default_props", lua::fn<base_set_default_props>},
    {"__remove_all", lua::fn<base_remove_all>},
    {"auto_remove", lua::fn<base_auto_remove>},
    {"after_define", lua::fn<do_nothing>},
    {"init", lua::fn<do_nothing>},
    {"on_remove", lua::fn<do_nothing>},
    {nullptr, nullptr},
};

// ---- FocusComponent -------------------------------------------------------------

// Upvalue: the instance.
int focus_pressed(lua_State* L) {
  // Only remembers the press; focus_check decides after the release what it means.
  lua_pushboolean(L, 1);
  set_raw(L, lua_upvalueindex(1), "__focus_pressed");
  return 0;
}

// On the frame after a mouse release. Upvalue: the instance.
int focus_check(lua_State* L) {
  const int self = lua_upvalueindex(1);
  if (raw_flag(L, self, "__is_removed")) return 0;
  const bool pressed = raw_flag(L, self, "__focus_pressed");
  const bool focused = raw_flag(L, self, "__focused");
  // Both flags are brought up to date before the hook is called, so a hook that yields or raises
  // does not leave them stale for the next release.
  lua_pushnil(L);
  set_raw(L, self, "__focus_pressed");
  lua_pushboolean(L, pressed);
  set_raw(L, self, "__focused");
  // Hooks run on a change only: pressed but not focused gives on_focus, focused but not pressed
  // gives on_focus_lose, and a second press on a focused component gives neither.
  const char* hook = pressed ? (focused ? nullptr : "on_focus") : (focused ? "on_focus_lose" : nullptr);
  if (hook == nullptr || !push_method(L, self, hook)) return 0;
  return lua::call<lua::no_results>(L, 1, 0, 0);
}

// The mouse release. Upvalue: the instance.
int focus_release(lua_State* L) {
  lua_pushcfunction(L, lua::fn<timers::next>);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua::push<focus_check>(L, 1);
  lua_call(L, 1, 0);
  return 0;
}

// Takes the place of the base's after_define, so a focus class with its own version has to call
// this one to keep its focus hooks working.
int focus_after_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  if (lua_getfield(L, 1, "template") != LUA_TTABLE) return 0;
  const int root = lua_gettop(L);
  // No control exists yet, so the press handler goes into the template's `event` record. An
  // `on_mouse_down` already there is replaced.
  if (lua_getfield(L, root, "event") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, root, "event");
  }
  lua_pushvalue(L, 1);
  lua::push<focus_pressed>(L, 1);
  lua_setfield(L, -2, "on_mouse_down");
  lua_pushcfunction(L, lua::fn<events::event_register>);
  push_game_facade(L);
  lua_pushstring(L, "鼠标-松开");
  lua_pushvalue(L, 1);
  lua::push<focus_release>(L, 1);
  lua_call(L, 3, 1);
  // The registration is not tied to the control; keeping its handle on the instance lets
  // `__remove_all` end it.
  auto_remove(L, 1, -1);
  return 0;
}

const luaL_Reg kFocusOperations[] = {
    {"after_define", lua::fn<focus_after_define>},
    {"on_focus", lua::fn<do_nothing>},
    {"on_focus_lose", lua::fn<do_nothing>},
    {nullptr, nullptr},
};

// Pushes the class kept under `key`, made on first use as `name` on the
// base at `base` (0 for none) with the operations.
void push_component_class(lua_State* L, const void* key, const char* name, int base,
                          const luaL_Reg* operations) {
  // Once the class is kept, later calls return it as it is and ignore the name, base and
  // operations passed.
  if (push_kept(L, key)) return;
  lua_pushstring(L, name);
  push_new_class(L, -1, base);
  lua_remove(L, -2);
  luaL_setfuncs(L, operations, 0);
  keep(L, key);
}

// ---- declaration ----------------------------------------------------------------

// The type's create function: (template, store, parent) -> root, slot,
// true. Upvalue: the class.
int create_after_create(lua_State* L, int /*status*/, lua_KContext /*ctx*/) {
  // The root and the slot are the top two values already; what lies below them is not returned.
  lua_pushboolean(L, 1);
  return 3;
}

int create_after_new(lua_State* L, int /*status*/, lua_KContext /*ctx*/) {
  // The instance is the one result of `new`, above the three arguments. Of those only the template
  // and the store go on to `__create`; the parent is not used.
  const int instance = lua_gettop(L);
  lua_getfield(L, instance, "__create");
  lua_pushvalue(L, instance);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  return lua::call<create_after_create>(L, 3, 2, 0);
}

int create_component(lua_State* L) {
  // Fixes the arguments to slots 1 to 3 even when fewer are passed, so create_after_new finds the
  // instance above them.
  lua_settop(L, 3);
  lua_getfield(L, lua_upvalueindex(1), "new");
  return lua::call<create_after_new>(L, 0, 1, 0);
}

// The handle's call: stamps the record with the type name. Upvalue: the
// type name.
int handle_call(lua_State* L) {
  // The record passed in is stamped and returned itself, not a copy, so a record given to two
  // handles keeps the type of the later one.
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setfield(L, 2, "__ui_type");
  return 1;
}

}  // namespace

namespace components {

int ui_component(lua_State* L) {
  const std::string name(lua::check_view(L, 1));
  lua_settop(L, 2);
  // A name declared again gets a type of its own: `button` gives cui_button, then cui_button2 and
  // cui_button3, and each new type leaves the entries of the earlier ones in place.
  const int count = ++state_data(L).declarations[name];
  std::string type = "cui_" + name;
  if (count > 1) type += std::to_string(count);
  // The base: a type handle counts as its class.
  if (lua_istable(L, 2) && push_raw(L, 2, "__component") == LUA_TTABLE) {
    lua_replace(L, 2);
  } else {
    // push_raw ran only for a table, so only then is there a value to pop.
    if (lua_istable(L, 2)) lua_pop(L, 1);
    if (!lua_istable(L, 2)) {
      host::ScriptState::of(L).load_module(L, module_names::component_base);
      lua_replace(L, 2);
    }
  }
  lua::push(L, type);
  const int type_name = lua_gettop(L);
  push_new_class(L, type_name, 2);
  const int cls = lua_gettop(L);
  ui::push_ref(L, ui::data(L).creates);
  lua_pushvalue(L, type_name);
  lua_pushvalue(L, cls);
  // The class has no methods of its own yet. create_component goes through it at each creation, so
  // scripts can add define and the hooks after this call.
  lua::push<create_component>(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  // The handle itself holds just `__component`. Other reads and writes pass to the class, so
  // `function handle:define()` adds a method to the class, and ui_component finds the field with a
  // raw read.
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, cls);
  lua_setfield(L, -2, "__component");
  lua_createtable(L, 0, 3);
  lua_pushvalue(L, cls);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, cls);
  lua_setfield(L, -2, "__newindex");
  lua_pushvalue(L, type_name);
  lua::push<handle_call>(L, 1);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, -2);
  return 1;
}

}  // namespace components

int open_component_base(lua_State* L) {
  push_component_class(L, &kBaseClass, "base_component", 0, kBaseOperations);
  return 1;
}

int open_component_focus(lua_State* L) {
  // The base class is left on top of the stack by this load, and its index is handed on as the
  // base of the focus class.
  host::ScriptState::of(L).load_module(L, module_names::component_base);
  push_component_class(L, &kFocusClass, "focus_component", lua_gettop(L), kFocusOperations);
  return 1;
}

}  // namespace framework
