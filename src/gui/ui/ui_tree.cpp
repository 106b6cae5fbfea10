// Template trees into controls and controls out again: `watch`, `create`,
// `set_array` and removal.
#include "gui/ui/ui_tree.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/support/logging.hpp"
#include "gui/bind/bind_binding.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/event/event_binding.hpp"
#include "gui/image_cache/image_cache_binding.hpp"
#include "gui/ui/control_records.hpp"
#include "gui/ui/deep_copy.hpp"
#include "gui/ui/gui_proxy.hpp"
#include "gui/ui/ui_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::ui {

namespace {

// ---- watch -------------------------------------------------------------

// A property watcher. Upvalues: 1 control, 2 key, 3 format (or nil), then
// what the created check reads. Called with (level, value) or (level,
// sub-keys..., value); the value, formatted when there is a format, is on
// top when `apply_value` runs.
constexpr CreatedCheck kWatcherCheck{lua_upvalueindex(4), lua_upvalueindex(5), lua_upvalueindex(6)};

int apply_value(lua_State* L, int /*status*/, lua_KContext /*ctx*/) {
  const int value = lua_gettop(L);
  const int control = lua_upvalueindex(1);
  const int name = lua_upvalueindex(2);
  if (image_cache::is_image_url(L, name, value)) {  // shown once downloaded
    image_cache::run(L, control, name, value);
    return 0;
  }
  image_cache::forget(L, control, name);
  lua_pushvalue(L, name);
  lua_pushvalue(L, value);
  lua_rawset(L, control);
  // The host hears of it once it made the control; the binds of the
  // property follow before that too.
  std::string_view id;
  if (push_created_id(L, control, kWatcherCheck, id)) {
    const std::string_view key = lua::to_view(L, name);
    if (key == "show") {
      host_show(L, id, lua_toboolean(L, value));
    } else {
      host_set(L, id, key, value);
    }
  } else if (raw_flag(L, control, "removed")) {
    return 0;
  }
  emit_prop_changed(L, control, name, value);
  return 0;
}

int property_watcher(lua_State* L) {
  if (lua_isnil(L, lua_upvalueindex(3))) return apply_value(L, LUA_OK, 0);
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_pushvalue(L, -2);
  return lua::call<apply_value>(L, 1, 1, 0);
}

// Pushes the watcher of property `key` of the control (stack indices;
// `format` 0 for none).
void push_property_watcher(lua_State* L, int control, int key, int format) {
  control = lua_absindex(L, control);
  key = lua_absindex(L, key);
  lua_pushvalue(L, control);
  lua_pushvalue(L, key);
  if (format != 0) {
    lua_pushvalue(L, format);
  } else {
    lua_pushnil(L);
  }
  push_created_check(L);
  lua::push<property_watcher>(L, 6);
}

// watch(control, template, store, key, format): `key` is the stack index
// of the property name, `bind` that of the template's `bind` record (0 when
// it has none), `format` that of the format function (0 for none).
void watch_property(lua_State* L, int control, int node, int store, int key, int bind, int format) {
  lua_pushvalue(L, key);
  if (lua_gettable(L, node) == LUA_TNIL) {
    lua_pop(L, 1);
    lua_pushvalue(L, key);
    if (lua_rawget(L, control) != LUA_TNIL) {  // clear what the record held
      lua_pushvalue(L, key);
      lua_pushnil(L);
      lua_rawset(L, control);
    }
    lua_pop(L, 1);
  } else {
    const bool url = image_cache::is_image_url(L, key, -1);
    if (url) lua_pushvalue(L, -1);
    lua_pushvalue(L, key);
    lua_insert(L, -2);
    lua_rawset(L, control);
    if (url) {  // kept until the download replaces it
      image_cache::run(L, control, key, -1);
      lua_pop(L, 1);
    }
  }
  if (bind == 0) return;
  lua_pushvalue(L, key);
  const bool bound = lua_gettable(L, bind) != LUA_TNIL;
  lua_pop(L, 1);
  if (!bound) return;
  push_property_watcher(L, control, key, format);
  binds::watch(L, store, lua_tostring(L, key));
}

// Pushes the template's `bind` record and returns its index, or 0 (and
// pushes nothing) when it has none.
int push_bind_record(lua_State* L, int node) {
  if (lua_getfield(L, node, "bind") == LUA_TTABLE) return lua_gettop(L);
  lua_pop(L, 1);
  return 0;
}

// A watcher of a record property applied key by key (`layout`,
// `transition`) or of the event handlers. Upvalues: 1 control, 2 field
// name, 3 whether the host hears of it.
int record_watcher(lua_State* L) {
  const int control = lua_upvalueindex(1);
  const char* field = lua_tostring(L, lua_upvalueindex(2));
  const bool to_host = lua_toboolean(L, lua_upvalueindex(3));
  const int value = lua_gettop(L);
  if (value < 3) {  // the whole record was bound to one path
    lua_pushvalue(L, value);
    set_raw(L, control, field);
    if (to_host && is_created(L, control)) host_set(L, id_of(L, control), field, value);
    return 0;
  }
  const int subkey = 2;
  if (push_raw(L, control, field) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, control, field);
  }
  lua_pushvalue(L, subkey);
  lua_pushvalue(L, value);
  lua_settable(L, -3);
  if (!to_host || raw_flag(L, control, "removed")) return 0;
  if (is_created(L, control)) {
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, subkey);
    lua_pushvalue(L, value);
    lua_settable(L, -3);
    host_set(L, id_of(L, control), field, lua_gettop(L));
    lua_pop(L, 1);
  }
  lua_createtable(L, 2, 0);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, subkey);
  lua_rawseti(L, -2, 2);
  emit_prop_changed(L, control, lua_gettop(L), value);
  return 0;
}

void watch_record(lua_State* L, int control, int store, const char* field, bool to_host) {
  control = lua_absindex(L, control);
  lua_pushvalue(L, control);
  lua_pushstring(L, field);
  lua_pushboolean(L, to_host);
  lua::push<record_watcher>(L, 3);
  binds::watch(L, store, field);
}

// ---- removal -------------------------------------------------------------

// Takes the registry's entry under the control's id (at `id`, the key it
// was registered under) out when it is the control; returns whether it was.
bool forget(lua_State* L, int registry, int control, int id) {
  push_ref(L, registry);
  lua_pushvalue(L, id);
  lua_rawget(L, -2);
  const bool same = lua_rawequal(L, -1, control);
  lua_pop(L, 1);
  if (same) {
    lua_pushvalue(L, id);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  return same;
}

// Forgets the control in both registries, its id read once. A control the
// map held goes at the host too, and so does one only queued when
// `queued_too`.
void forget_ids(lua_State* L, int control, bool queued_too) {
  push_field(L, control, Key::id);
  const int id = lua_gettop(L);
  // The host's form of an id other than a text, taken first: `tostring`
  // may run a script.
  const bool text = lua_type(L, id) == LUA_TSTRING;
  const std::string other = text ? std::string() : lua::to_text(L, id);
  auto& ui = data(L);
  const bool created = forget(L, ui.map, control, id);
  const bool queued = forget(L, ui.id_map, control, id);
  if (created || (queued && queued_too)) controls(L).remove(text ? lua::to_view(L, id) : std::string_view(other));
  lua_settop(L, id - 1);
}

// Removal walks the subtrees with frames on the Lua stack instead of C++
// recursion, so an `on_remove` callback may yield. From `base`: the frame
// count, then per frame (control, its detached child list, next position);
// the bottom frame holds the roots to remove and no control.
constexpr int kRemovalFrame = 3;

int frame_count(lua_State* L, int base) { return static_cast<int>(lua_tointeger(L, base)); }

void set_frame_count(lua_State* L, int base, int n) {
  lua_pushinteger(L, n);
  lua_replace(L, base);
}

// The end of a control: its ids and its host control go, then its
// `on_remove` runs (the frame is already off the count).
void forget_control(lua_State* L, int control) {
  if (push_field(L, control, Key::id) == LUA_TNIL) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  // Only this control's own entries: a later control that took its id
  // stays registered and stays at the host.
  forget_ids(L, control, true);
}

// Runs the walk to its end; `resume` is the continuation of the caller.
void run_removal(lua_State* L, int base, lua_KFunction resume) {
  for (;;) {
    const int n = frame_count(L, base);
    lua_settop(L, base + n * kRemovalFrame);
    if (n == 0) return;
    luaL_checkstack(L, kRemovalFrame + 8, "control tree too deep to remove");
    const int frame = base + 1 + (n - 1) * kRemovalFrame;
    const lua_Integer next = lua_tointeger(L, frame + 2);
    if (lua_rawgeti(L, frame + 1, next) != LUA_TNIL) {
      lua_pushinteger(L, next + 1);
      lua_replace(L, frame + 2);
      const int control = lua_gettop(L);
      if (!lua_istable(L, control) || field_flag(L, control, Key::removed)) continue;
      if (n == 1 && push_field(L, control, Key::parent) == LUA_TTABLE &&
          push_field(L, -1, Key::child) == LUA_TTABLE) {
        take_out(L, -1, control);
      }
      lua_settop(L, control);
      control_util::unregister_part(L, control);
      lua_pushboolean(L, 1);
      set_field(L, control, Key::removed);
      events::release(L, control);
      if (push_field(L, control, Key::child) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
      }
      lua_newtable(L);
      set_field(L, control, Key::child);
      lua_pushinteger(L, 1);
      set_frame_count(L, base, n + 1);
      continue;
    }
    lua_pop(L, 1);
    set_frame_count(L, base, n - 1);
    if (n == 1) continue;
    forget_control(L, frame);
    if (push_field(L, frame, Key::on_remove) == LUA_TNIL) continue;
    push_error_handler(L);
    const int handler = lua_gettop(L);
    lua_pushvalue(L, handler - 1);
    lua_pushvalue(L, frame);
    log_unhandled(L, lua_pcallk(L, 1, 0, handler, base, resume));
  }
}

// The continuation after an `on_remove` that yielded.
template <int (*Finish)(lua_State*, int)>
int removal_resume(lua_State* L, int status, lua_KContext ctx) {
  const int base = static_cast<int>(ctx);
  log_unhandled(L, status);
  run_removal(L, base, &lua::continuation<removal_resume<Finish>>);
  return Finish(L, base);
}

// Removes every control of the list at `roots` with its subtree, then
// returns Finish(L, base) (base: where the walk's frames began).
template <int (*Finish)(lua_State*, int)>
int remove_all(lua_State* L, int roots) {
  roots = lua_absindex(L, roots);
  const int base = lua_gettop(L) + 1;
  lua_pushinteger(L, 1);
  lua_pushnil(L);
  lua_pushvalue(L, roots);
  lua_pushinteger(L, 1);
  run_removal(L, base, &lua::continuation<removal_resume<Finish>>);
  return Finish(L, base);
}

int finish_nothing(lua_State* L, int base) {
  lua_settop(L, base - 1);
  return 0;
}

int finish_true(lua_State* L, int base) {
  lua_settop(L, base - 1);
  lua_pushboolean(L, 1);
  return 1;
}

// ---- undoing a failed creation -------------------------------------------

// A creation that raises (or whose coroutine is closed part-way) takes back
// what it made: every control queued since it began is marked removed,
// taken out of its parent's list and out of the registries, and leaves the
// queue; one that reached the host already (a tick ran inside a create
// function) is removed there. The guard is a to-be-closed record on the
// creation's stack: 1 the queue when it began, 2 its length then, and
// `done` once the creation finished.
constexpr const char* kUndoMetatable = "framework.ui.creation";

// Takes back the controls at positions from..#queue of the queue at `queue`.
void take_back(lua_State* L, int queue, lua_Integer from) {
  for (auto i = static_cast<lua_Integer>(lua_rawlen(L, queue)); i >= from; --i) {
    lua_rawgeti(L, queue, i);
    const int control = lua_gettop(L);
    lua_pushnil(L);
    lua_rawseti(L, queue, i);
    if (!lua_istable(L, control) || raw_flag(L, control, "removed")) {
      lua_settop(L, control - 1);
      continue;
    }
    lua_pushboolean(L, 1);
    set_raw(L, control, "removed");
    if (push_raw(L, control, "parent") == LUA_TTABLE && push_raw(L, -1, "child") == LUA_TTABLE) {
      take_out(L, -1, control);
    }
    lua_settop(L, control);
    if (push_raw(L, control, "id") != LUA_TNIL) forget_ids(L, control, false);
    lua_settop(L, control - 1);
  }
}

// __close(guard, error)
int undo_creation(lua_State* L) {
  lua_settop(L, 1);
  if (raw_flag(L, 1, "done")) return 0;
  lua_rawgeti(L, 1, 1);
  const int started = lua_gettop(L);
  lua_rawgeti(L, 1, 2);
  const lua_Integer mark = lua_tointeger(L, -1);
  push_ref(L, data(L).queue);
  const int queue = lua_gettop(L);
  take_back(L, started, mark + 1);
  if (!lua_rawequal(L, started, queue)) take_back(L, queue, 1);
  return 0;
}

// Pushes the guard of a creation beginning now and marks it to be closed.
void push_creation_guard(lua_State* L) {
  lua_createtable(L, 2, 1);
  push_ref(L, data(L).queue);
  lua_pushinteger(L, static_cast<lua_Integer>(lua_rawlen(L, -1)));
  lua_rawseti(L, -3, 2);
  lua_rawseti(L, -2, 1);
  if (luaL_newmetatable(L, kUndoMetatable)) {
    lua::push<undo_creation>(L);
    lua_setfield(L, -2, "__close");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
  }
  lua_setmetatable(L, -2);
  lua_toclose(L, -1);
}

// The creation guarded at `guard` finished: nothing is taken back.
void creation_done(lua_State* L, int guard) {
  lua_pushboolean(L, 1);
  set_raw(L, guard, "done");
}

// ---- compiling templates ----------------------------------------------

// Whether the value at `index` is a table whose reads are all raw.
bool plain_table(lua_State* L, int index) {
  if (!lua_istable(L, index)) return false;
  if (!lua_getmetatable(L, index)) return true;
  lua_pop(L, 1);
  return false;
}

// A fixed list of property names of a template without metatables: the
// same writes and watchers, in the same order, as one `watch_property` per
// name, found by walking the few keys the control, the template and its
// bind record hold. `bind` is 0 when there is no bind record; the name at
// `format_at` (if any) is watched through `format`.
void copy_properties(lua_State* L, int control, int node, int store, int bind, const PropertyNames& names,
                     size_t format_at, int format) {
  push_ref(L, names.index);
  const int index = lua_gettop(L);
  constexpr size_t kMost = 64;
  using Marks = std::array<bool, kMost>;
  Marks held{}, given{}, bound{};
  // Marks the listed names among the string keys of the record at `record`.
  auto mark = [L, index](int record, Marks& marks) {
    lua_pushnil(L);
    while (lua_next(L, record)) {
      lua_pop(L, 1);
      if (lua_type(L, -1) != LUA_TSTRING) continue;
      lua_pushvalue(L, -1);
      if (lua_rawget(L, index) == LUA_TNUMBER) marks[static_cast<size_t>(lua_tointeger(L, -1) - 1)] = true;
      lua_pop(L, 1);
    }
  };
  mark(control, held);
  mark(node, given);
  if (bind != 0) mark(bind, bound);
  push_ref(L, names.keys);
  const int keys = lua_gettop(L);
  for (size_t i = 0; i < names.size && i < kMost; ++i) {
    if (!held[i] && !given[i] && !bound[i]) continue;
    lua_rawgeti(L, keys, static_cast<lua_Integer>(i + 1));
    const int key = lua_gettop(L);
    if (given[i] || held[i]) {
      lua_pushvalue(L, key);
      lua_pushvalue(L, key);
      lua_rawget(L, node);
      const bool url = image_cache::is_image_url(L, key, -1);
      if (url) {
        lua_pushvalue(L, -1);
        lua_insert(L, -3);
      }
      lua_rawset(L, control);
      if (url) {  // kept until the download replaces it
        image_cache::run(L, control, key, -1);
        lua_pop(L, 1);
      }
    }
    if (bound[i]) {
      push_property_watcher(L, control, key, i == format_at ? format : 0);
      binds::watch(L, store, lua_tostring(L, key));
    }
    lua_settop(L, keys);
  }
  lua_settop(L, index - 1);
}

// The common part of every builtin control, after its create function.
// A node that carries part information makes the control a part of the
// component under creation, else of the component owning the parent.
void register_part(lua_State* L, int control, int node, int parent) {
  if (push_field(L, node, Key::component_node) != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  const int info = lua_gettop(L);
  control_util::push_creating_top(L);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    control_util::push_owner(L, parent);
  }
  if (lua_istable(L, -1)) {
    deep_copy(L, info);
    control_util::register_part(L, control, -2, -1);
  }
  lua_settop(L, info - 1);
}

// What the walk knows of a record's template after its create function:
// whether its built-in create function wrote its properties (from a plain
// template without binds), and which of the walk's keys (`walk_bit`) the
// template may hold: those its key walk found, else all.
struct Written {
  bool written = false;
  std::uint32_t keys = ~0u;
};

Written written_of(lua_State* L, int control) {
  const auto& ui = data(L);
  if (ui.common_written == nullptr || ui.common_written != lua_topointer(L, control)) return {};
  return {true, ui.written_keys};
}

void common_part(lua_State* L, int control, int node, int store, int parent, Written known) {
  auto& ui = data(L);
  const bool written = known.written;
  const std::uint32_t keys = known.keys;
  ui.common_written = nullptr;
  if (!written) watch_properties(L, control, node, store, {ui.common_keys, ui.common_index, kCommonProperties.size()});
  // The template's reads honour its metatable; the record's writes are raw.
  // A record its built-in create function filled from a plain template
  // holds none of these fields yet, and its name already.
  auto copy_field = [L, node, control, &ui, written, keys](Key key, bool deep) {
    if ((keys & walk_bit(key)) == 0) return;
    push_key(L, ui, key);
    lua_pushvalue(L, -1);
    if (written) {
      if (lua_rawget(L, node) == LUA_TNIL) {
        lua_pop(L, 2);
        return;
      }
    } else {
      lua_gettable(L, node);
    }
    if (deep && lua_istable(L, -1)) {
      deep_copy(L, -1);
      lua_remove(L, -2);
    }
    lua_rawset(L, control);
  };
  if (!written) copy_field(Key::name, false);
  copy_field(Key::event, true);
  copy_field(Key::layout, true);
  copy_field(Key::transition, true);
  copy_field(Key::metadata, false);
  if ((keys & walk_bit(Key::component_node)) != 0) register_part(L, control, node, parent);
  if ((keys & walk_bit(Key::event)) != 0) events::subscribe_handlers(L, control);

  // The key walk of a written record's template found no `bind` record.
  bool bound = false;
  if (written) {
    lua_pushnil(L);
  } else {
    push_key(L, ui, Key::bind);
    bound = lua_gettable(L, node) == LUA_TTABLE;
  }
  const int bind = lua_gettop(L);
  bool bound_event = false;
  if (bound) {
    bound_event = lua_getfield(L, bind, "event") != LUA_TNIL;
    lua_pop(L, 1);
  }
  if (written ? ui.written_static
              : push_field(L, control, Key::is_static) == LUA_TNIL && push_field(L, control, Key::enable) == LUA_TNIL &&
                    push_field(L, control, Key::enable_scroll) == LUA_TNIL &&
                    push_field(L, control, Key::event) == LUA_TNIL &&
                    !(push_field(L, control, Key::type) == LUA_TSTRING && lua::to_view(L, -1) == "viewport") &&
                    !bound_event) {
    push_key(L, ui, Key::is_static);
    lua_pushboolean(L, 1);
    lua_rawset(L, control);
  }
  lua_settop(L, bind);
  if (bound) {
    if (lua_getfield(L, bind, "layout") != LUA_TNIL) watch_record(L, control, store, "layout", true);
    if (lua_getfield(L, bind, "event") != LUA_TNIL) {
      events::push_event_watcher(L, control);
      binds::watch(L, store, "event");
    }
    if (lua_getfield(L, bind, "transition") != LUA_TNIL) {
      watch_record(L, control, store, "transition", true);
    }
  }
  lua_settop(L, bind - 1);
}

// Compiling walks the template tree with frames on the Lua stack instead
// of C++ recursion, so a create function may yield. From `base`: the frame
// count, the create functions by type name (`creates` of the state), the
// field name of binds::load, then per frame the slots below.
constexpr int kWalkCreates = 1;
constexpr int kWalkLoadKey = 2;
constexpr int kWalkFrames = 3;
enum CompileSlot {
  kNode,
  kStore,
  kParent,
  kControl,
  kSlot,
  kOuter,   // the store's enclosing store
  kPhase,
  kNext,    // the next numbered child
  kRow,     // the current row, 0 for a plain node
  kRows,    // the row count, -1 for a plain node
  kCompileFrame
};
enum Phase { kStart, kCalled, kChildren, kClassCalled };

lua_Integer slot_integer(lua_State* L, int frame, int slot) { return lua_tointeger(L, frame + slot); }

void set_slot_integer(lua_State* L, int frame, int slot, lua_Integer value) {
  lua_pushinteger(L, value);
  lua_replace(L, frame + slot);
}

// Completes a frame whose node is on top of the stack (compiled against
// `store`, under `parent`).
void open_compile_frame(lua_State* L, int base, int store, int parent) {
  luaL_checkstack(L, kCompileFrame + 8, "template tree too deep");
  lua_pushvalue(L, store);
  lua_pushvalue(L, parent);
  lua_settop(L, lua_gettop(L) + 3);  // control, slot, outer
  for (int i = 0; i < 4; ++i) lua_pushinteger(L, 0);
  set_frame_count(L, base, frame_count(L, base) + 1);
}

// Pushes a frame for `node`.
void push_compile_frame(lua_State* L, int base, int node, int store, int parent) {
  node = lua_absindex(L, node);
  store = lua_absindex(L, store);
  parent = lua_absindex(L, parent);
  lua_pushvalue(L, node);
  open_compile_frame(L, base, store, parent);
}

// After the create function: the slot, the common part, the rows.
void begin_children(lua_State* L, int frame, Written known) {
  const int control = frame + kControl;
  const std::uint32_t keys = known.keys;
  common_part(L, control, frame + kNode, frame + kStore, frame + kParent, known);
  lua_getfield(L, frame + kStore, "outer");
  lua_replace(L, frame + kOuter);
  set_slot_integer(L, frame, kPhase, kChildren);
  set_slot_integer(L, frame, kNext, 1);
  lua_Integer rows = -1;
  if ((keys & walk_bit(Key::array)) != 0) {
    if (lua_getfield(L, frame + kNode, "array") != LUA_TNIL) {
      rows = lua::check_whole(L, lua_tonumber(L, -1), 0, kMaxRows, "template: array");
    }
    lua_pop(L, 1);
  }
  set_slot_integer(L, frame, kRows, rows);
  if (rows < 0) return;
  set_slot_integer(L, frame, kRow, 1);
  binds::push_row(L, frame + kStore);
  binds::set_row(L, frame + kStore, 1);
}

// The frame on top is done: its control goes to the frame below (or stays
// as the result when it is the last).
void end_frame(lua_State* L, int base, int frame) {
  if (slot_integer(L, frame, kRows) >= 0 && slot_integer(L, frame, kPhase) == kChildren) {
    binds::pop_row(L, frame + kStore);
  }
  const int n = frame_count(L, base);
  set_frame_count(L, base, n - 1);
  if (n == 1) return;
  const int below = frame - kCompileFrame;
  attach(L, below + kControl, frame + kControl);
  if (slot_integer(L, below, kRows) < 0 && lua_isnil(L, below + kSlot) && !lua_isnil(L, frame + kSlot)) {
    lua_copy(L, frame + kSlot, below + kSlot);
  }
}

// The create function's results are the top three values.
void take_results(lua_State* L, int base, int frame) {
  const int results = lua_gettop(L) - 2;
  const bool component = lua_toboolean(L, results + 2);
  const Written known = written_of(L, results);
  bool marked = false;
  if ((known.keys & walk_bit(Key::imgui_slot)) != 0) {
    push_key(L, data(L), Key::imgui_slot);
    lua_gettable(L, frame + kNode);
    marked = lua_toboolean(L, -1);
    lua_pop(L, 1);
  }
  lua_copy(L, results, frame + kControl);
  if (component) {
    // A component compiles its own children; its slot counts when marked.
    if (marked) lua_copy(L, results + 1, frame + kSlot);
    lua_settop(L, results - 1);
    end_frame(L, base, frame);
    return;
  }
  if (marked) lua_copy(L, results, frame + kSlot);
  lua_settop(L, results - 1);
  if (!lua_istable(L, frame + kControl)) {
    end_frame(L, base, frame);
    return;
  }
  begin_children(L, frame, known);
}

// Pushes the creator that the older control set registered for the node's
// `class` and returns true; pushes nothing when there is none.
bool push_class_creator(lua_State* L, int node) {
  const int set = data(L).old_controls;
  if (set == 0) return false;
  if (lua_getfield(L, node, "class") != LUA_TSTRING) {
    lua_pop(L, 1);
    return false;
  }
  std::string key = "create_";
  key += lua::to_view(L, -1);
  lua_pop(L, 1);
  push_ref(L, set);
  lua_pushlstring(L, key.data(), key.size());
  if (lua_rawget(L, -2) != LUA_TFUNCTION) {
    lua_pop(L, 2);
    return false;
  }
  lua_remove(L, -2);
  return true;
}

// The creator's result, on top, is the node's control; it has no slot and
// no common part, and its children are the creator's.
void take_class_result(lua_State* L, int base, int frame) {
  lua_copy(L, -1, frame + kControl);
  lua_settop(L, frame + kCompileFrame - 1);
  end_frame(L, base, frame);
}

// Starts the next child of the frame on top, or ends the frame.
void next_child(lua_State* L, int base, int frame) {
  const lua_Integer rows = slot_integer(L, frame, kRows);
  for (;;) {
    const lua_Integer next = slot_integer(L, frame, kNext);
    if (rows >= 0 && slot_integer(L, frame, kRow) > rows) break;
    if (lua_geti(L, frame + kNode, next) == LUA_TNIL) {
      lua_pop(L, 1);
      if (rows < 0) break;
      const lua_Integer row = slot_integer(L, frame, kRow) + 1;
      set_slot_integer(L, frame, kRow, row);
      set_slot_integer(L, frame, kNext, 1);
      if (row <= rows) binds::set_row(L, frame + kStore, row);
      continue;
    }
    const int child = lua_gettop(L);
    set_slot_integer(L, frame, kNext, next + 1);
    bool use_outer = false;
    if (lua_istable(L, child)) {
      push_key(L, data(L), Key::use_outer);
      use_outer = lua_gettable(L, child) != LUA_TNIL && lua_toboolean(L, -1) &&
                  lua_istable(L, frame + kOuter);
      lua_pop(L, 1);
    }
    open_compile_frame(L, base, use_outer ? frame + kOuter : frame + kStore, frame + kControl);
    return;
  }
  end_frame(L, base, frame);
}

// Runs the walk to its end; `resume` is the continuation of the caller.
// Leaves the root's control and slot in the bottom frame.
void run_compile(lua_State* L, int base, lua_KFunction resume) {
  for (;;) {
    const int n = frame_count(L, base);
    if (n == 0) return;
    const int frame = base + kWalkFrames + (n - 1) * kCompileFrame;
    switch (slot_integer(L, frame, kPhase)) {
      case kStart: {
        lua_settop(L, frame + kCompileFrame - 1);
        const int node = frame + kNode;
        if (!lua_istable(L, node)) lua::raise(L, std::string("a template must be a table, got ") + luaL_typename(L, node));
        binds::load(L, frame + kStore, node, base + kWalkLoadKey);
        auto& ui = data(L);
        ui.common_written = nullptr;
        if (push_class_creator(L, node)) {
          ui.direct_call = false;
          lua_pushvalue(L, node);
          lua_pushvalue(L, frame + kStore);
          set_slot_integer(L, frame, kPhase, kClassCalled);
          lua_callk(L, 2, 1, base, resume);
          take_class_result(L, base, frame);
          break;
        }
        lua_getfield(L, node, "__ui_type");
        if (lua_rawget(L, base + kWalkCreates) != LUA_TFUNCTION) {
          lua_getfield(L, node, "__ui_type");
          lua::raise(L, std::string("no control type registered as ") + luaL_tolstring(L, -1, nullptr));
        }
        ui.direct_call = ui.builtin_create != nullptr && lua_tocfunction(L, -1) == ui.builtin_create;
        lua_pushvalue(L, node);
        lua_pushvalue(L, frame + kStore);
        lua_pushvalue(L, frame + kParent);
        set_slot_integer(L, frame, kPhase, kCalled);
        lua_callk(L, 3, 3, base, resume);
        take_results(L, base, frame);
        break;
      }
      case kCalled:  // resumed after a create function yielded
        take_results(L, base, frame);
        break;
      case kClassCalled:
        take_class_result(L, base, frame);
        break;
      default:
        lua_settop(L, frame + kCompileFrame - 1);
        next_child(L, base, frame);
    }
  }
}

// create(template, name, store, parent) -> root, bind interface, slot.
// Stack: 1-4 the arguments, 5 the queue length before, 6 the start time,
// 7 the creation's guard, 8 the walk's base (9 its create functions, 10 the load key).
int create_finish(lua_State* L) {
  constexpr int frame = 8 + kWalkFrames;
  lua_settop(L, frame + kCompileFrame - 1);
  creation_done(L, 7);
  const double ms = static_cast<double>(now_ms(L) - lua_tointeger(L, 6));
  if (ms > kSlowMs) {
    push_ref(L, data(L).queue);
    const auto made = static_cast<long long>(lua_rawlen(L, -1)) - lua_tointeger(L, 5);
    lua_pop(L, 1);
    const std::string name = lua::to_text(L, 2);
    char text[512];
    std::snprintf(text, sizeof text, "预创建控件耗时过高 [%.2f]ms [%s] [%lld]个控件", ms, name.c_str(), made);
    log_line(L, host::Level::warn, text);
    print_line(L, text);
  }
  lua_getfield(L, 3, "api");
  const int api = lua_gettop(L);
  if (!lua_isnil(L, 2)) {
    push_ref(L, data(L).binds);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, api);
    lua_settable(L, -3);
    push_ref(L, data(L).lists);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, frame + kControl);
    lua_settable(L, -3);
    lua_pop(L, 2);
  }
  lua_pushvalue(L, frame + kControl);
  lua_pushvalue(L, api);
  lua_pushvalue(L, frame + kSlot);
  return 3;
}

int create_resume(lua_State* L, int /*status*/, lua_KContext ctx) {
  run_compile(L, static_cast<int>(ctx), &lua::continuation<create_resume>);
  return create_finish(L);
}

// Stack of set_array's walk: 1-4 the arguments, 5 the guard, 6 the base.
int set_array_resume(lua_State* L, int /*status*/, lua_KContext ctx) {
  run_compile(L, static_cast<int>(ctx), &lua::continuation<set_array_resume>);
  creation_done(L, 5);
  lua_settop(L, 0);
  return 0;
}

int finish_reload(lua_State* L, int base) {
  data(L).index = 0;
  return finish_nothing(L, base);
}

}  // namespace

void watch_properties(lua_State* L, int control, int node, int store, const PropertyNames& names,
                      size_t format_at, int format) {
  control = lua_absindex(L, control);
  node = lua_absindex(L, node);
  store = lua_absindex(L, store);
  if (format != 0) format = lua_absindex(L, format);
  const int top = lua_gettop(L);
  const int bind = push_bind_record(L, node);
  // Walking the records' keys pays off only against a long list of names;
  // a short one is cheaper looked up name by name.
  const bool walk = names.size >= 16 && names.size <= 64;
  if (walk && plain_table(L, node) && (bind == 0 || plain_table(L, bind))) {
    copy_properties(L, control, node, store, bind, names, format_at, format);
  } else {
    push_ref(L, names.keys);
    const int keys = lua_gettop(L);
    for (size_t i = 0; i < names.size; ++i) {
      lua_rawgeti(L, keys, static_cast<lua_Integer>(i + 1));
      watch_property(L, control, node, store, lua_gettop(L), bind, i == format_at ? format : 0);
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
}

namespace {

// Holds `names` as two tables of the state, the list (position -> name)
// and its index (name -> position).
PropertyNames keep_names(lua_State* L, std::span<const std::string_view> names) {
  lua_createtable(L, static_cast<int>(names.size()), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    lua::push(L, names[i]);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  const int keys = keep(L);
  lua_createtable(L, 0, static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    lua::push(L, names[i]);
    lua_pushinteger(L, static_cast<lua_Integer>(i + 1));
    lua_rawset(L, -3);
  }
  return PropertyNames{keys, keep(L), names.size()};
}

}  // namespace

PropertyNames property_names(lua_State* L, std::span<const std::string_view> names) {
  auto& ui = data(L);
  const auto found = ui.property_sets.find(names.data());
  if (found != ui.property_sets.end()) return found->second;
  const PropertyNames made = keep_names(L, names);
  ui.property_sets.emplace(names.data(), made);
  return made;
}

PropertyNames builtin_names(lua_State* L, std::span<const std::string_view> names, size_t& own) {
  auto& ui = data(L);
  const auto found = ui.builtin_sets.find(names.data());
  if (found != ui.builtin_sets.end()) {
    own = found->second.own;
    return found->second.names;
  }
  std::vector<std::string_view> all(names.begin(), names.end());
  for (const char* common : kCommonProperties) all.emplace_back(common);
  // Only a short text is held once per state, so only short names are
  // found by their texts' addresses (Lua's short texts: up to 40 bytes).
  constexpr size_t kShortText = 40;
  bool overlap = all.size() > GivenNames::kMost ||
                 std::any_of(all.begin(), all.end(), [](std::string_view name) { return name.size() > kShortText; });
  for (size_t i = 0; i < names.size() && !overlap; ++i) {
    overlap = std::find(all.begin() + static_cast<std::ptrdiff_t>(names.size()), all.end(), names[i]) != all.end();
  }
  for (const Key key : kWalkKeys) {
    const std::string_view text = kKeyTexts[static_cast<size_t>(key)];
    overlap = overlap || std::find(all.begin(), all.end(), text) != all.end();
  }
  static_assert(GivenNames::kMost + kWalkKeys.size() <= TextPositions::kMost);
  BuiltinNames made;
  made.own = names.size();
  if (!overlap) {
    push_key(L, Key::bind);  // makes the held keys
    lua_pop(L, 1);
    made.names = keep_names(L, all);
    push_ref(L, made.names.keys);
    for (size_t i = 0; i < all.size(); ++i) {
      lua_rawgeti(L, -1, static_cast<lua_Integer>(i + 1));
      made.positions.add(lua_tostring(L, -1), static_cast<std::uint8_t>(i + 1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    for (size_t i = 0; i < kWalkKeys.size(); ++i) {
      made.positions.add(ui.key_texts[static_cast<size_t>(kWalkKeys[i])],
                         static_cast<std::uint8_t>(all.size() + 1 + i));
    }
  }
  own = names.size();
  return ui.builtin_sets.emplace(names.data(), made).first->second.names;
}

const TextPositions* builtin_positions(lua_State* L, std::span<const std::string_view> names) {
  const auto& sets = data(L).builtin_sets;
  const auto found = sets.find(names.data());
  return found == sets.end() || found->second.names.size == 0 ? nullptr : &found->second.positions;
}

bool mark_given(lua_State* L, int node, const TextPositions& names, size_t size, GivenNames& marks) {
  if (size == 0 || size > GivenNames::kMost || !plain_table(L, node)) return false;
  node = lua_absindex(L, node);
  const auto& ui = data(L);
  if (ui.keys[0] == 0) {  // makes the held keys
    push_key(L, Key::bind);
    lua_pop(L, 1);
  }
  const char* bind = ui.key_texts[static_cast<size_t>(Key::bind)];
  const int key = lua_gettop(L) + 1;
  lua_pushnil(L);
  while (lua_next(L, node)) {
    // key, value: the key's position in the list, or a `bind` record
    if (lua_type(L, key) == LUA_TSTRING) {
      const char* text = lua_tostring(L, key);
      if (const size_t found = names.find(text); found != 0) {
        const size_t at = found - 1;
        if (at < size) {
          marks.given[at] = true;
        } else {
          marks.walk_keys |= 1u << (at - size);
        }
      } else if (text == bind && lua_istable(L, key + 1)) {
        lua_settop(L, key - 1);
        return false;
      }
    }
    lua_pop(L, 1);
  }
  return true;
}

void write_given(lua_State* L, int control, int node, int keys, const GivenNames& marks, size_t from, size_t to) {
  size_t i = from;
  while (i < to && !marks.given[i]) ++i;
  if (i >= to) return;
  control = lua_absindex(L, control);
  node = lua_absindex(L, node);
  keys = lua_absindex(L, keys);
  const int top = lua_gettop(L);
  for (; i < to; ++i) {
    if (!marks.given[i]) continue;
    lua_rawgeti(L, keys, static_cast<lua_Integer>(i + 1));
    lua_pushvalue(L, -1);
    const bool text = lua_rawget(L, node) == LUA_TSTRING;
    if (text && image_cache::is_image_url(L, -2, -1)) {
      const int key = lua_gettop(L) - 1;
      lua_pushvalue(L, key);
      lua_pushvalue(L, key + 1);
      lua_rawset(L, control);
      // kept until the download replaces it
      image_cache::run(L, control, key, key + 1);
      lua_settop(L, top);
      continue;
    }
    lua_rawset(L, control);
  }
}

void watch(lua_State* L, int control, int node, int store, int key, int format) {
  control = lua_absindex(L, control);
  node = lua_absindex(L, node);
  store = lua_absindex(L, store);
  key = lua_absindex(L, key);
  if (format != 0) format = lua_absindex(L, format);
  const int top = lua_gettop(L);
  const int bind = push_bind_record(L, node);
  watch_property(L, control, node, store, key, bind, format);
  lua_settop(L, top);
}

int ui_watch(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  luaL_checktype(L, 3, LUA_TTABLE);
  luaL_checktype(L, 4, LUA_TSTRING);
  lua_settop(L, 5);
  const int bind = push_bind_record(L, 2);
  watch_property(L, 1, 2, 3, 4, bind, lua_isnil(L, 5) ? 0 : 5);
  return 0;
}

int ui_create(lua_State* L) {
  lua_settop(L, 4);
  make_root(L);
  if (lua_isnil(L, 3)) {
    binds::push_store(L, 0);
    lua_replace(L, 3);
  }
  push_ref(L, data(L).queue);
  lua_pushinteger(L, static_cast<lua_Integer>(lua_rawlen(L, -1)));
  lua_replace(L, 5);
  lua_pushinteger(L, now_ms(L));  // 6
  push_creation_guard(L);         // 7
  lua_pushinteger(L, 0);          // 8: the walk
  push_ref(L, data(L).creates);
  binds::push_load_key(L);
  push_compile_frame(L, 8, 1, 3, 4);
  run_compile(L, 8, &lua::continuation<create_resume>);
  return create_finish(L);
}

// set_array(control, count, template, store)
int ui_set_array(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const lua_Integer count = luaL_checkinteger(L, 2);
  luaL_argcheck(L, 0 <= count && count <= kMaxRows, 2, "row count out of range");
  luaL_checktype(L, 3, LUA_TTABLE);
  luaL_checktype(L, 4, LUA_TTABLE);
  lua_settop(L, 4);
  if (raw_flag(L, 1, "removed") || push_raw(L, 1, "array") == LUA_TNIL) return 0;
  // The record's own count was checked when it was set; a script may have
  // rewritten it since.
  const lua_Integer old = lua::check_whole(L, lua_tonumber(L, -1), 0, kMaxRows, "control: array");
  lua_pop(L, 1);
  if (old == count) return 0;
  lua_pushinteger(L, count);
  set_raw(L, 1, "array");
  if (count > old) {
    // One frame for the control itself, already past its create function:
    // it compiles rows old+1 to count of the template's children.
    push_creation_guard(L);  // 5
    constexpr int base = 6;
    lua_pushinteger(L, 0);
    push_ref(L, data(L).creates);
    binds::push_load_key(L);
    push_compile_frame(L, base, 3, 4, 1);
    constexpr int frame = base + kWalkFrames;
    lua_pushvalue(L, 1);
    lua_replace(L, frame + kControl);
    lua_getfield(L, 4, "outer");
    lua_replace(L, frame + kOuter);
    set_slot_integer(L, frame, kPhase, kChildren);
    set_slot_integer(L, frame, kNext, 1);
    set_slot_integer(L, frame, kRows, count);
    set_slot_integer(L, frame, kRow, old + 1);
    binds::push_row(L, 4);
    binds::set_row(L, 4, old + 1);
    run_compile(L, base, &lua::continuation<set_array_resume>);
    creation_done(L, 5);
    lua_settop(L, 0);
    return 0;
  }
  lua_Integer per_row = 0;
  while (lua_geti(L, 3, per_row + 1) != LUA_TNIL) {
    lua_pop(L, 1);
    ++per_row;
  }
  lua_pop(L, 1);
  // The last children, from the end backwards.
  push_raw(L, 1, "child");
  const int children = lua_gettop(L);
  const auto n = static_cast<lua_Integer>(lua_istable(L, children) ? lua_rawlen(L, children) : 0);
  const lua_Integer k = std::min(n, (old - count) * per_row);
  lua_createtable(L, static_cast<int>(k), 0);
  for (lua_Integer i = 0; i < k; ++i) {
    lua_rawgeti(L, children, n - i);
    lua_rawseti(L, -2, i + 1);
  }
  return remove_all<finish_nothing>(L, -1);
}

int control_remove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  if (raw_flag(L, 1, "removed")) {
    lua_pushboolean(L, 0);
    return 1;
  }
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, 1);
  lua_rawseti(L, -2, 1);
  return remove_all<finish_true>(L, 2);
}

// Before a reload: every child of the root goes, and numbering starts over.
int remove_main_children(lua_State* L) {
  lua_settop(L, 0);
  auto& ui = data(L);
  if (ui.root == 0) {
    lua_newtable(L);
  } else {
    push_ref(L, ui.root);
    push_raw(L, -1, "child");
    push_list_copy(L, -1);  // removal changes the list itself
  }
  return remove_all<finish_reload>(L, -1);
}

int remove_list(lua_State* L, int roots) { return remove_all<finish_nothing>(L, roots); }

}  // namespace framework::ui
