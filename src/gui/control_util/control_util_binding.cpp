/*
 * Gives scripts and native callers the operations on control trees, where a node is either a ui
 * control or a component: a table with a raw `__class` that reaches its ui control through `ui`.
 * Extensions hang on `__ext`, and most lookups answer with the last one of that chain. Changes to
 * the tree are made in the Lua tables first; the host hears of them once the controls concerned
 * are created, if need be through closures that requeue themselves. The functions in
 * `control_util` work on stack indexes, and the `l_` functions below fix the argument count and
 * forward to them.
 */
#include "gui/control_util/control_util_binding.hpp"

#include <string>

#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/event/event_binding.hpp"
#include "gui/table_util/table_util_binding.hpp"
#include "gui/ui/control_records.hpp"
#include "gui/ui/gui_proxy.hpp"
#include "gui/ui/ui_state.hpp"
#include "gui/ui/ui_tree.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace control_util {

namespace {

// The variable's address is the key under which the creating stack is kept; its value is not read.
const char kCreatingKey = 0;
// Chains and walks longer than this are taken for a cycle a script made.
constexpr int kChainLimit = 100000;

// Tells whether the field is there at all: a field that holds false counts as present, and a value
// that is no table has no fields.
bool has_raw(lua_State* L, int record, const char* field) {
  if (!lua_istable(L, record)) return false;
  const bool present = push_raw(L, record, field) != LUA_TNIL;
  lua_pop(L, 1);
  return present;
}

// Pushes the record's own list `field`, made empty when it has none.
void push_own_list(lua_State* L, int record, const char* field) {
  // The index is made absolute first, because the pushes below would shift a negative one. A field
  // that holds something other than a table is replaced by a new list.
  record = lua_absindex(L, record);
  if (push_raw(L, record, field) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  set_raw(L, record, field);
}

// Inserts the value at position `at` (1 .. n+1) of the list.
void insert_at(lua_State* L, int list, lua_Integer at, int value) {
  list = lua_absindex(L, list);
  value = lua_absindex(L, value);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, list));
  // Moves from the end down so that no element is overwritten before it is copied. With n = 3 and
  // at = 2, 3 goes to 4, 2 goes to 3, and the value lands in 2; with at = 4 nothing moves.
  for (lua_Integer j = n; j >= at; --j) {
    lua_rawgeti(L, list, j);
    lua_rawseti(L, list, j + 1);
  }
  lua_pushvalue(L, value);
  lua_rawseti(L, list, at);
}

// Returns the 1-based position, or 0 when the value is not in the list. `value` must be an
// absolute index, since the element is pushed before the two are compared.
lua_Integer position_in(lua_State* L, int list, int value) {
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, list));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, list, i);
    const bool same = lua_rawequal(L, -1, value);
    lua_pop(L, 1);
    if (same) return i;
  }
  return 0;
}

// Pushes exactly one value in either case, so callers can remove what lies below it without asking
// which branch ran.
void push_raw_parent(lua_State* L, int ui_control) {
  if (lua_istable(L, ui_control)) push_raw(L, ui_control, "parent");
  else lua_pushnil(L);
}

// Runs the function below the `nargs` arguments on top.
void run(lua_State* L, int nargs) { lua_call(L, nargs, 0); }

void push_gui(lua_State* L) { ui::push_ref(L, ui::data(L).gui); }

// Asks the host through the next-frame queue: the function on top is run
// on the next frame; it is popped.
void next_frame(lua_State* L) {
  lua::push<timers::next>(L);
  lua_insert(L, -2);
  run(L, 1);
}

// The deferred re-parenting: upvalues the moved ui control and its parent.
int deferred_parent(lua_State* L) {
  const int control = lua_upvalueindex(1);
  const int parent = lua_upvalueindex(2);
  // Time has passed since the move was asked for, so either control may be gone by now.
  if (raw_flag(L, control, "removed") || raw_flag(L, parent, "removed")) return 0;
  // A later move wins. If a control is moved to P and then to Q before this runs, the closure for
  // P finds Q in `parent` and stops, leaving the host call to the move to Q.
  push_raw(L, control, "parent");
  const bool same = lua_rawequal(L, -1, parent);
  lua_pop(L, 1);
  if (!same) return 0;
  if (ui::is_created(L, control) && ui::is_created(L, parent)) {
    ui::host_call(L, "set_parent", ui::id_of(L, control), {host::ControlValue(ui::id_of(L, parent))});
    return 0;
  }
  // Waits by handing a fresh copy of itself to whichever control is not created yet, the parent
  // first. If both are missing, the next run finds the parent created and waits for the control.
  // The control passed to it as an argument is ignored; the upvalues carry all it needs.
  lua_pushvalue(L, control);
  lua_pushvalue(L, parent);
  lua::push<deferred_parent>(L, 2);
  call_after_created(L, ui::is_created(L, parent) ? control : parent, -1);
  return 0;
}

// The deferred sibling placing: upvalues the control, the target, the position.
int deferred_order(lua_State* L) {
  const int control = lua_upvalueindex(1);
  const int target = lua_upvalueindex(2);
  if (raw_flag(L, control, "removed") || raw_flag(L, target, "removed")) return 0;
  const bool control_created = ui::is_created(L, control);
  if (control_created && ui::is_created(L, target)) {
    ui::host_call(L, "set_order", ui::id_of(L, control),
                  {host::ControlValue(ui::id_of(L, target)),
                   host::ControlValue(static_cast<std::int64_t>(lua_tointeger(L, lua_upvalueindex(3))))});
    return 0;
  }
  // A new closure needs its own copies of all three upvalues. It waits for the control first and
  // then, on its next run, for the target if that one is still not created.
  for (int i = 1; i <= 3; ++i) lua_pushvalue(L, lua_upvalueindex(i));
  lua::push<deferred_order>(L, 3);
  call_after_created(L, control_created ? target : control, -1);
  return 0;
}

}  // namespace

// The raw `__class` field alone makes a table a component; the functions below choose between the
// two kinds of control by this test.
bool is_component(lua_State* L, int value) { return has_raw(L, value, "__class"); }

bool is_template(lua_State* L, int value) { return has_raw(L, value, "__ui_type"); }

// Both marks are needed: a raw `__ui_type` and a true `__is_component_class`. A template without
// the second is what l_is_specialized_template reports.
bool is_component_class(lua_State* L, int value) {
  if (!is_template(L, value)) return false;
  push_raw(L, value, "__is_component_class");
  const bool marked = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return marked;
}

// The two kinds of control record their end in different fields: a component in `__not_valid`, a
// ui control in `removed`. A value that is no table does not exist.
bool exists(lua_State* L, int control) {
  if (!lua_istable(L, control)) return false;
  return !raw_flag(L, control, is_component(L, control) ? "__not_valid" : "removed");
}

// Pushes one value, but not surely a table: a component may have no `ui`, and any other value is
// pushed as it came. Callers check the result before using it.
void push_ui(lua_State* L, int control) {
  if (is_component(L, control)) push_raw(L, control, "ui");
  else lua_pushvalue(L, control);
}

// Walks `__ext` while holding just one record on the stack: the next one is pushed and the one
// below it removed. For A extended by B extended by C, the result is C from any of the three; a
// value without `__ext`, or one that is no table, is its own result. A ring of links raises an
// error after kChainLimit steps instead of looping for good.
void push_final_ext(lua_State* L, int control) {
  lua_pushvalue(L, control);
  if (!lua_istable(L, -1)) return;
  for (int step = 0; step < kChainLimit; ++step) {
    if (push_raw(L, -1, "__ext") != LUA_TTABLE) {
      lua_pop(L, 1);
      return;
    }
    lua_remove(L, -2);
  }
  lua::raise(L, "component chain too long");
}

// Goes down to the ui control, takes its `parent` there, then climbs to that parent's last
// extension. A caller thus gets the outermost component around the parent when there is one, and
// nil when there is no parent.
void push_parent(lua_State* L, int control) {
  push_ui(L, control);
  push_raw_parent(L, -1);
  lua_remove(L, -2);
  if (lua_isnil(L, -1)) return;
  push_final_ext(L, -1);
  lua_remove(L, -2);
}

// Answers with the component stored in the part's node by register_part, without following later
// extensions; nil for a control that is no part.
void push_direct_owner(lua_State* L, int control) {
  if (lua_istable(L, control) && push_raw(L, control, "__component_node") == LUA_TTABLE) {
    push_raw(L, -1, "direct_component");
    lua_remove(L, -2);
    return;
  }
  // The failed lookup left its value on the stack only if the control was a table.
  if (lua_istable(L, control)) lua_pop(L, 1);
  lua_pushnil(L);
}

// Follows `__ext` again at each call, so an owner that was extended after the part was registered
// is answered with its new last extension. The registry itself stays with the direct owner.
void push_owner(lua_State* L, int control) {
  push_direct_owner(L, control);
  if (lua_isnil(L, -1)) return;
  push_final_ext(L, -1);
  lua_remove(L, -2);
}

// Makes the list on first use and leaves the same one on the stack at later calls. Scripts see it
// too, as `creating_components_stack`.
void push_creating_stack(lua_State* L) {
  if (push_kept(L, &kCreatingKey)) return;
  lua_newtable(L);
  keep(L, &kCreatingKey);
}

// On an empty list the length is 0 and slot 0 is read, which push_creating does not fill, so the
// result is nil.
void push_creating_top(lua_State* L) {
  push_creating_stack(L);
  lua_rawgeti(L, -1, static_cast<lua_Integer>(lua_rawlen(L, -1)));
  lua_remove(L, -2);
}

void push_creating(lua_State* L, int component) {
  component = lua_absindex(L, component);
  push_creating_stack(L);
  lua_pushvalue(L, component);
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  lua_pop(L, 1);
}

// Drops the last entry without asking which component it is, so each push_creating needs its own
// pop in reverse order. An empty list is left as it is.
void pop_creating(lua_State* L) {
  push_creating_stack(L);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
  if (n > 0) {
    lua_pushnil(L);
    lua_rawseti(L, -2, n);
  }
  lua_pop(L, 1);
}

// Runs the task at once, with the control as its argument, when the control is created; otherwise
// appends it to the control's own `__on_created` list, so waiting tasks keep the order they were
// added in. An error in a task run at once reaches the caller.
void call_after_created(lua_State* L, int control, int task) {
  control = lua_absindex(L, control);
  task = lua_absindex(L, task);
  luaL_checktype(L, control, LUA_TTABLE);
  if (ui::is_created(L, control)) {
    lua_pushvalue(L, task);
    lua_pushvalue(L, control);
    run(L, 1);
    return;
  }
  push_own_list(L, control, "__on_created");
  lua_pushvalue(L, task);
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  lua_pop(L, 1);
}

void emit_on_created(lua_State* L, int control) {
  control = lua_absindex(L, control);
  if (ui::push_field(L, control, ui::Key::on_created) != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  const int tasks = lua_gettop(L);
  // The length is read anew on each turn, so a task that another task appends to this list still
  // runs in the same pass. The list is not emptied here: a second emit runs its tasks again.
  for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, tasks)); ++i) {
    lua_rawgeti(L, tasks, i);
    lua_pushvalue(L, control);
    run(L, 1);
  }
  lua_settop(L, tasks - 1);
}

// Calls the control's raw `__on_prop_changed` hook with (control, path, value) and drops its
// results. A control without such a function is passed over silently.
void on_prop_changed(lua_State* L, int control, int path, int value) {
  control = lua_absindex(L, control);
  path = lua_absindex(L, path);
  value = lua_absindex(L, value);
  if (!lua_istable(L, control)) return;
  if (push_raw(L, control, "__on_prop_changed") != LUA_TFUNCTION) {
    lua_pop(L, 1);
    return;
  }
  lua_pushvalue(L, control);
  lua_pushvalue(L, path);
  lua_pushvalue(L, value);
  run(L, 3);
}

// Files the control in the owner's `__part` registry, which maps each tag and the index to a list
// of controls. With `part_tags` {"a", "b"} and `part_idx` 2, the control is appended to the lists
// under "a", "b" and 2. It does not look for an earlier registration, so a control that changes
// owner goes through unregister_part first, as replace_ctrl does.
void register_part(lua_State* L, int control, int component, int node) {
  const int top = lua_gettop(L);
  control = lua_absindex(L, control);
  component = lua_absindex(L, component);
  node = lua_absindex(L, node);
  lua_pushvalue(L, node);
  set_raw(L, control, "__component_node");
  // The owner is the last extension of the component given. The same table must get the `__part`
  // entry and be stored as `direct_component`, because unregister_part finds the registry only
  // through the node.
  push_final_ext(L, component);
  const int owner = lua_gettop(L);
  if (!lua_istable(L, owner)) lua::raise(L, "a part needs a component to own it");
  lua_pushvalue(L, owner);
  set_raw(L, node, "direct_component");
  push_own_list(L, owner, "__part");
  const int registry = lua_gettop(L);
  // `key` must be an absolute index, as it is used again after other pushes; the calls below
  // therefore pass lua_gettop. The list for a key is made when its first control arrives.
  auto add_under = [&](int key) {
    lua_pushvalue(L, key);
    if (lua_rawget(L, registry) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, key);
      lua_pushvalue(L, -2);
      lua_rawset(L, registry);
    }
    lua_pushvalue(L, control);
    lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
    lua_pop(L, 1);
  };
  if (push_raw(L, node, "part_tags") == LUA_TTABLE) {
    const int tags = lua_gettop(L);
    for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, tags)); ++i) {
      lua_rawgeti(L, tags, i);
      // A hole in the tag list is skipped, since nil cannot be a table key.
      if (!lua_isnil(L, -1)) add_under(lua_gettop(L));
      lua_pop(L, 1);
    }
  }
  lua_settop(L, registry);
  if (push_raw(L, node, "part_idx") != LUA_TNIL) add_under(lua_gettop(L));
  lua_settop(L, top);
}

// Undoes register_part by reading the tags and the index from the node again, so these must not
// change while the control is registered. A control without a node is left alone.
void unregister_part(lua_State* L, int control) {
  const int top = lua_gettop(L);
  control = lua_absindex(L, control);
  if (!lua_istable(L, control) || push_raw(L, control, "__component_node") != LUA_TTABLE) {
    lua_settop(L, top);
    return;
  }
  const int node = lua_gettop(L);
  push_raw(L, node, "direct_component");
  if (lua_istable(L, -1) && push_raw(L, -1, "__part") == LUA_TTABLE) {
    const int registry = lua_gettop(L);
    auto remove_under = [&](int key) {
      lua_pushvalue(L, key);
      if (lua_rawget(L, registry) == LUA_TTABLE) ui::take_out_first(L, -1, control);
      lua_pop(L, 1);
    };
    if (push_raw(L, node, "part_tags") == LUA_TTABLE) {
      const int tags = lua_gettop(L);
      for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, tags)); ++i) {
        lua_rawgeti(L, tags, i);
        if (!lua_isnil(L, -1)) remove_under(lua_gettop(L));
        lua_pop(L, 1);
      }
    }
    lua_settop(L, registry);
    // By identity for indexes too: the row that goes is the control given.
    if (push_raw(L, node, "part_idx") != LUA_TNIL) remove_under(lua_gettop(L));
  }
  // Only the control's link to the node is cut. The node keeps its tags and index and can be given
  // to another control, which replace_ctrl relies on.
  lua_pushnil(L);
  set_raw(L, control, "__component_node");
  lua_settop(L, top);
}

// A component's properties live in its `prop` table, a ui control's in the control itself;
// set_ctrl_prop makes the same choice.
void push_ctrl_prop(lua_State* L, int control, int path) {
  control = lua_absindex(L, control);
  path = lua_absindex(L, path);
  if (is_component(L, control)) push_raw(L, control, "prop");
  else lua_pushvalue(L, control);
  table_util::push_prop(L, -1, path);
  lua_remove(L, -2);
}

// Walks to the record that holds the path's last key, making missing tables on the way, and writes
// there. For a component the write into `prop` is the whole job. For a ui control the gui setter
// of the first key, or the event subscription, comes first, then the write, then the change
// notice.
void set_ctrl_prop(lua_State* L, int control, int path, int value) {
  const int top = lua_gettop(L);
  control = lua_absindex(L, control);
  value = lua_absindex(L, value);
  if (!lua_istable(L, control)) lua::raise(L, "set_ctrl_prop: no control");
  if (!table_util::push_path(L, path)) lua::raise(L, "set_ctrl_prop: a path is a text or a list of texts");
  const int keys = lua_gettop(L);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, keys));
  // An empty path names no property, so nothing is written.
  if (n == 0) {
    lua_settop(L, top);
    return;
  }
  const bool component = is_component(L, control);
  if (component) push_raw(L, control, "prop");
  else lua_pushvalue(L, control);
  // Stops before the last key, so a path of one key is written straight into the starting table.
  // Each turn puts the child table in its record's stack slot, which keeps `record` at the same
  // index throughout.
  for (lua_Integer i = 1; i < n; ++i) {
    const int record = lua_gettop(L);
    lua_rawgeti(L, keys, i);
    lua_pushvalue(L, -1);
    lua_gettable(L, record);
    // A missing table is created and the walk goes on; a present value of another type ends the
    // call with a message, since going on would mean overwriting it.
    if (!lua_istable(L, -1)) {
      const bool present = !lua_isnil(L, -1);
      lua_pop(L, 1);
      const std::string key = lua::to_text(L, -1);
      if (present) {
        print_line(L, "对应属性不是表属性：" + key);
        lua_settop(L, top);
        return;
      }
      print_line(L, "创建表属性：" + key);
      lua_newtable(L);
      lua_pushvalue(L, -2);
      lua_pushvalue(L, -2);
      lua_settable(L, record);
    }
    lua_remove(L, -2);
    lua_remove(L, record);
  }
  const int record = lua_gettop(L);
  // Ordinary, not raw, access is used here, so a metatable on `prop` can react to the write.
  if (component) {
    lua_rawgeti(L, keys, n);
    lua_pushvalue(L, value);
    lua_settable(L, record);
    lua_settop(L, top);
    return;
  }
  lua_rawgeti(L, keys, 1);
  const int first = lua_gettop(L);
  // The nested value: one record per key after the first, innermost last.
  lua_pushvalue(L, value);
  // Wraps from the inside out. For the path {"a", "b", "c"} and the value 5, i = 3 makes {c = 5}
  // and i = 2 makes {b = {c = 5}}; the setter called below is then set_a with that table. A path
  // of one key leaves the value unwrapped.
  for (lua_Integer i = n; i >= 2; --i) {
    lua_createtable(L, 0, 1);
    lua_rawgeti(L, keys, i);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_remove(L, -2);
  }
  const int nested = lua_gettop(L);
  const bool event = lua_type(L, first) == LUA_TSTRING && lua::to_view(L, first) == "event";
  if (event) {
    // There is no setter call for events: the control is subscribed to each name in the nested
    // table. The path {"event", "x"} gives the one name "x", while the path {"event"} takes every
    // text key of the value.
    if (lua_istable(L, nested)) {
      lua_pushnil(L);
      while (lua_next(L, nested)) {
        lua_pop(L, 1);
        // The type is tested before lua_tostring because that function turns a number key into a
        // text in place, which would confuse the following lua_next.
        if (lua_type(L, -1) == LUA_TSTRING) events::subscribe(L, control, lua_tostring(L, -1));
      }
    }
  } else {
    // The setter is called before the record is written, so an error raised by it leaves the last
    // key's old value in place.
    push_gui(L);
    lua_pushstring(L, "set_");
    lua_pushvalue(L, first);
    lua_concat(L, 2);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    push_raw(L, control, "id");
    lua_pushvalue(L, nested);
    run(L, 2);
  }
  // Events are stored in the record too, but only the other properties send a change notice.
  lua_rawgeti(L, keys, n);
  lua_pushvalue(L, value);
  lua_settable(L, record);
  if (!event) ui::emit_prop_changed(L, control, keys, value);
  lua_settop(L, top);
}

// A component's `destroy` is looked up with lua_getfield, so one inherited through a metatable is
// found and run. A ui control goes to control_remove, and a value that is no table is ignored.
void destroy_ctrl(lua_State* L, int control) {
  control = lua_absindex(L, control);
  if (is_component(L, control)) {
    lua_getfield(L, control, "destroy");
  } else if (lua_istable(L, control)) {
    lua::push<ui::control_remove>(L);
  } else {
    return;
  }
  lua_pushvalue(L, control);
  run(L, 1);
}

namespace {

// Most parent links a cycle check follows: script records may link their
// parents in a ring, and no real tree is this deep.
constexpr int kMaxParentLinks = 100'000;

// Whether the ui control at `node` is `ancestor` or lies under it, by its
// `parent` links (a ring of links counts as under it: the move is refused).
bool within(lua_State* L, int node, int ancestor) {
  const int top = lua_gettop(L);
  lua_pushvalue(L, node);
  bool found = false;
  for (int links = 0; lua_istable(L, -1); ++links) {
    // The walk ends at a node without a parent table, or here at the ancestor. `ancestor` must be
    // an absolute index, since the node being compared sits on top of the stack.
    if (lua_rawequal(L, -1, ancestor) || links == kMaxParentLinks) {
      found = true;
      break;
    }
    push_raw(L, -1, "parent");
    lua_remove(L, -2);
  }
  lua_settop(L, top);
  return found;
}

void warn_cycle(lua_State* L, const char* operation) {
  log_line(L, host::Level::warn, std::string(operation) + ": a control cannot go under itself or its descendants");
}

}  // namespace

// Keeps two sets of links in step: `parent` and `child` between the ui controls, and the same
// fields on the components around them. The checks come before the first change, so a refused move
// leaves both sets as they were.
void move_to_new_parent(lua_State* L, int control, int parent) {
  const int top = lua_gettop(L);
  control = lua_absindex(L, control);
  parent = lua_absindex(L, parent);
  push_ui(L, control);
  const int moved = lua_gettop(L);
  push_ui(L, parent);
  const int new_parent = lua_gettop(L);
  if (!lua_istable(L, moved) || !lua_istable(L, new_parent)) lua::raise(L, "move_to_new_parent: no control");
  // The host refuses such a move; the script side must not form the cycle.
  if (within(L, new_parent, moved)) {
    warn_cycle(L, "move_to_new_parent");
    lua_settop(L, top);
    return;
  }
  // The old parent can be found only through the `parent` field, so the control leaves that
  // parent's list before the field is overwritten.
  push_raw(L, moved, "parent");
  if (lua_istable(L, -1) && push_raw(L, -1, "child") == LUA_TTABLE) ui::take_out_first(L, -1, moved);
  lua_settop(L, new_parent);
  lua_pushvalue(L, new_parent);
  set_raw(L, moved, "parent");
  push_own_list(L, new_parent, "child");
  lua_pushvalue(L, moved);
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  lua_pop(L, 1);
  // With both created the host is told at once. With only the moved control created,
  // deferred_parent takes over from the next frame. If the moved control itself is not created,
  // only the script-side links change here.
  if (ui::is_created(L, moved)) {
    if (ui::is_created(L, new_parent)) {
      ui::host_call(L, "set_parent", ui::id_of(L, moved), {host::ControlValue(ui::id_of(L, new_parent))});
    } else {
      lua_pushvalue(L, moved);
      lua_pushvalue(L, new_parent);
      lua::push<deferred_parent>(L, 2);
      next_frame(L);
    }
  }
  // In component lists a control appears as its last extension, so that record, not the one passed
  // in, is taken out of the old list and added to the new one.
  push_final_ext(L, control);
  const int final_ext = lua_gettop(L);
  if (is_component(L, control)) {
    lua_getfield(L, control, "parent");
    if (is_component(L, -1) && push_raw(L, -1, "child") == LUA_TTABLE) ui::take_out_first(L, -1, final_ext);
    lua_settop(L, final_ext);
    lua_pushvalue(L, parent);
    lua_setfield(L, control, "parent");
  }
  // A parent that is a plain ui control already got its entry above; only a component has this
  // second list.
  if (is_component(L, parent)) {
    push_own_list(L, parent, "child");
    lua_pushvalue(L, final_ext);
    lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  }
  lua_settop(L, top);
}

// Moves the control under the target's parent and places it by `position`: 0 before the target, 1
// after it, 2 first, 3 last. Nothing happens if the two are the same or the target has no parent.
void as_sibling_of(lua_State* L, int control, int target, lua_Integer position) {
  const int top = lua_gettop(L);
  control = lua_absindex(L, control);
  target = lua_absindex(L, target);
  if (lua_rawequal(L, control, target) || !lua_istable(L, control) || !lua_istable(L, target)) return;
  if (push_raw(L, target, "parent") != LUA_TTABLE) {
    lua_settop(L, top);
    return;
  }
  const int parent = lua_gettop(L);
  if (within(L, parent, control)) {
    warn_cycle(L, "as_sibling_of");
    lua_settop(L, top);
    return;
  }
  // An out-of-range position counts as 0, so deferred_order receives only 0 to 3.
  if (position < 0 || position > 3) position = 0;
  // The script-side list follows the host's order, whichever parent it had.
  push_raw(L, control, "parent");
  // The control is taken out before the target's position is looked up; within one parent the
  // removal can shift the target. From {c, a, t}, placing c before t first leaves {a, t}, finds t
  // at 2 and gives {a, c, t}; placing it after t gives {a, t, c}.
  if (lua_istable(L, -1) && push_raw(L, -1, "child") == LUA_TTABLE) ui::take_out_first(L, -1, control);
  lua_settop(L, parent);
  lua_pushvalue(L, parent);
  set_raw(L, control, "parent");
  push_own_list(L, parent, "child");
  const int children = lua_gettop(L);
  const lua_Integer at = position_in(L, children, target);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, children));
  // Starts from the end of the list, which serves position 3 and also 0 and 1 when the target is
  // not in the list.
  lua_Integer place = n + 1;
  if (position == 2) place = 1;
  else if (position == 0 && at > 0) place = at;
  else if (position == 1 && at > 0) place = at + 1;
  insert_at(L, children, place, control);
  lua_settop(L, top);
  // These three become the closure's upvalues. When both controls are created the closure is
  // simply run here, so the host call is written in one place; otherwise it goes to the next frame
  // and waits there for whichever is missing.
  lua_pushvalue(L, control);
  lua_pushvalue(L, target);
  lua_pushinteger(L, position);
  if (ui::is_created(L, control) && ui::is_created(L, target)) {
    lua::push<deferred_order>(L, 3);
    run(L, 0);
  } else {
    lua::push<deferred_order>(L, 3);
    next_frame(L);
  }
  lua_settop(L, top);
}

// Destroys the control and puts the value in its place: under the same parent, as the same part of
// the same owner, and with the same bindings. The value may be a template to create from or an
// existing control; if it is no table, the old control is left untouched.
void replace_ctrl(lua_State* L, int control, int value) {
  const int top = lua_gettop(L);
  control = lua_absindex(L, control);
  value = lua_absindex(L, value);
  if (!lua_istable(L, value)) return;
  // These four are read while the old control is still whole and stay on the stack, so whatever
  // its destruction changes in its fields cannot lose them.
  push_parent(L, control);
  const int parent = lua_gettop(L);
  push_owner(L, control);
  const int owner = lua_gettop(L);
  push_raw(L, control, "__component_node");
  const int node = lua_gettop(L);
  push_raw(L, control, "__bibind");
  const int registry = lua_gettop(L);
  destroy_ctrl(L, control);
  // A template is created with the parent as the fourth argument, and the last extension of the
  // result is used. Any other table is taken as the ready replacement.
  if (is_template(L, value)) {
    ui::push_ref(L, ui::data(L).ui);
    lua_getfield(L, -1, "create");
    lua_remove(L, -2);
    lua_pushvalue(L, value);
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushvalue(L, parent);
    lua_call(L, 4, 1);
    push_final_ext(L, -1);
    lua_remove(L, -2);
  } else {
    lua_pushvalue(L, value);
  }
  const int replacement = lua_gettop(L);
  // The replacement first leaves any owner it already has, so that it is not listed with two. The
  // old node is then registered for it, which files it under the same tags and index as the
  // control it replaces.
  unregister_part(L, replacement);
  if (lua_istable(L, parent)) move_to_new_parent(L, replacement, parent);
  if (lua_istable(L, node) && lua_istable(L, owner)) register_part(L, replacement, owner, node);
  // The bindings are handed over as they are, not merged, so a replacement that already has its
  // own raises an error.
  if (!lua_isnil(L, registry)) {
    if (has_raw(L, replacement, "__bibind")) lua::raise(L, "暂不支持合并绑定信息");
    lua_pushvalue(L, registry);
    set_raw(L, replacement, "__bibind");
  }
  lua_settop(L, top);
}

}  // namespace control_util

namespace {

namespace cu = control_util;

int l_is_template(lua_State* L) {
  lua_pushboolean(L, cu::is_template(L, 1));
  return 1;
}
int l_is_component_class(lua_State* L) {
  lua_pushboolean(L, cu::is_component_class(L, 1));
  return 1;
}
int l_is_specialized_template(lua_State* L) {
  lua_pushboolean(L, cu::is_template(L, 1) && !cu::is_component_class(L, 1));
  return 1;
}
// The value must itself be a template, and its raw `__class` must be a component class.
int l_is_component_template(lua_State* L) {
  bool yes = false;
  if (cu::is_template(L, 1)) {
    push_raw(L, 1, "__class");
    yes = cu::is_component_class(L, -1);
    lua_pop(L, 1);
  }
  lua_pushboolean(L, yes);
  return 1;
}

int l_call_after_created(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  // The created case is handled here and not left to cu::call_after_created, which uses a plain
  // lua_call that a coroutine cannot yield across.
  if (ui::is_created(L, 1)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 1);
    return lua::call<lua::no_results>(L, 1, 0, 0);
  }
  cu::call_after_created(L, 1, 2);
  return 0;
}
int l_emit_on_created(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  cu::emit_on_created(L, 1);
  return 0;
}
int l_on_prop_changed(lua_State* L) {
  // Missing arguments become nil and extra ones are dropped, so the fixed indexes 1 to 3 are
  // valid; the wrappers below use lua_settop for the same reason.
  lua_settop(L, 3);
  cu::on_prop_changed(L, 1, 2, 3);
  return 0;
}

// Breadth-first search from the control at 1. `both`: over both kinds of
// control (a component goes on to its base, a ui control to the final
// extension of each child); else over ui controls. `test` answers for the
// value on top (and pops nothing).
template <typename Test>
int search(lua_State* L, bool both, Test test) {
  // The queue is a Lua list read at `head` and extended at `tail`, so controls come out level by
  // level. `seen` is keyed by the tables themselves, which lets the search end even when links
  // form a ring.
  lua_newtable(L);
  const int queue = lua_gettop(L);
  lua_newtable(L);
  const int seen = lua_gettop(L);
  lua_pushvalue(L, 1);
  lua_rawseti(L, queue, 1);
  lua_Integer tail = 1;
  for (lua_Integer head = 1; head <= tail; ++head) {
    lua_rawgeti(L, queue, head);
    const int current = lua_gettop(L);
    if (!lua_istable(L, current)) {
      lua_pop(L, 1);
      continue;
    }
    // The match is still on top of the stack, so returning 1 hands it to the script; the test must
    // therefore leave the stack as it found it.
    if (test(current)) return 1;
    // A control is marked when it enters the queue, not when it is visited, so one that is listed
    // twice before its turn still enters once. A value that is no table is ignored.
    auto enqueue = [&](int value) {
      if (!lua_istable(L, value)) return;
      lua_pushvalue(L, value);
      if (lua_rawget(L, seen) == LUA_TNIL) {
        lua_pushvalue(L, value);
        lua_pushboolean(L, 1);
        lua_rawset(L, seen);
        lua_pushvalue(L, value);
        lua_rawseti(L, queue, ++tail);
      }
      lua_pop(L, 1);
    };
    // Needed for the starting control, which was put into the queue without being marked;
    // otherwise a link back to it would queue it a second time.
    lua_pushvalue(L, current);
    lua_pushboolean(L, 1);
    lua_rawset(L, seen);
    if (both && cu::is_component(L, current)) {
      // A component's own `child` list is not read here; its children are reached through the
      // chain of bases.
      push_raw(L, current, "base");
      enqueue(lua_gettop(L));
    } else if (push_raw(L, current, "child") == LUA_TTABLE) {
      const int children = lua_gettop(L);
      for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, children)); ++i) {
        lua_rawgeti(L, children, i);
        if (both) {
          cu::push_final_ext(L, -1);
          enqueue(lua_gettop(L));
          lua_pop(L, 1);
        } else {
          enqueue(lua_gettop(L));
        }
        lua_pop(L, 1);
      }
    }
    lua_settop(L, current - 1);
  }
  lua_pushnil(L);
  return 1;
}

// The starting control is tested too. The first control for which the function returns a true
// value ends the search and is the result, so a visitor that returns nothing goes through the
// whole tree.
template <bool Both>
int child_if(lua_State* L) {
  lua_settop(L, 2);
  return search(L, Both, [L](int current) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, current);
    lua_call(L, 1, 1);
    const bool yes = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return yes;
  });
}

// Takes (control, key, value) and finds the first control whose field equals the value; both the
// read and the comparison respect metamethods. A nil value asks for nothing and returns the
// starting control.
template <bool Both>
int child_by(lua_State* L) {
  lua_settop(L, 3);
  if (lua_isnil(L, 3)) {
    lua_pushvalue(L, 1);
    return 1;
  }
  return search(L, Both, [L](int current) {
    lua_pushvalue(L, 2);
    lua_gettable(L, current);
    const bool yes = lua_compare(L, -1, 3, LUA_OPEQ);
    lua_pop(L, 1);
    return yes;
  });
}

template <bool Both>
int child_by_name(lua_State* L) {
  lua_settop(L, 2);
  if (lua_isnil(L, 2) || (lua_type(L, 2) == LUA_TSTRING && lua_rawlen(L, 2) == 0)) {
    lua_pushvalue(L, 1);
    return 1;
  }
  // Turns (control, name) into (control, "name", name), the arguments child_by expects. A nil or
  // zero-length name has already returned the starting control.
  lua_pushliteral(L, "name");
  lua_insert(L, 2);
  return child_by<Both>(L);
}

int l_is_component_ctrl(lua_State* L) {
  lua_pushboolean(L, cu::is_component(L, 1));
  return 1;
}
// A value that is no table gives false, whereas a table without an extension gives nil.
int l_get_next_ext_component(lua_State* L) {
  if (!lua_istable(L, 1)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  push_raw(L, 1, "__ext");
  return 1;
}
int l_get_next_base_component(lua_State* L) {
  if (cu::is_component(L, 1)) push_raw(L, 1, "base");
  else lua_pushnil(L);
  return 1;
}
int l_get_final_ext_component(lua_State* L) {
  lua_settop(L, 1);
  cu::push_final_ext(L, 1);
  return 1;
}
// A component is named by its class's `__ui_type`, a ui control by its own `type`; a value that is
// no table gives nil.
int l_get_ctrl_type_name(lua_State* L) {
  if (cu::is_component(L, 1)) {
    push_raw(L, 1, "__class");
    if (lua_istable(L, -1)) push_raw(L, -1, "__ui_type");
    else lua_pushnil(L);
  } else if (lua_istable(L, 1)) {
    push_raw(L, 1, "type");
  } else {
    lua_pushnil(L);
  }
  return 1;
}
int l_is_ctrl_exists(lua_State* L) {
  lua_pushboolean(L, cu::exists(L, 1));
  return 1;
}
// Only warns when the control is gone, without raising an error, and returns both the answer and
// the control itself.
int l_expect_ctrl_exists(lua_State* L) {
  lua_settop(L, 1);
  const bool yes = cu::exists(L, 1);
  if (!yes) {
    log_line(L, host::Level::warn, "访问被删除对象");
    print_line(L, "[WARN] 访问被删除对象");
  }
  lua_pushboolean(L, yes);
  lua_pushvalue(L, 1);
  return 2;
}
int l_get_parent(lua_State* L) {
  lua_settop(L, 1);
  cu::push_parent(L, 1);
  return 1;
}
// Slot 2 holds the ui control, 3 the result and 4 the child list. The result is a new table, so
// changing it does not touch the tree, and each child appears as its last extension. Without
// children the list is empty.
int l_get_children(lua_State* L) {
  lua_settop(L, 1);
  cu::push_ui(L, 1);
  lua_newtable(L);
  if (lua_istable(L, 2) && push_raw(L, 2, "child") == LUA_TTABLE) {
    for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, 4)); ++i) {
      lua_rawgeti(L, 4, i);
      cu::push_final_ext(L, -1);
      lua_rawseti(L, 3, i);
      lua_pop(L, 1);
    }
  }
  lua_settop(L, 3);
  return 1;
}
int l_move_to_new_parent(lua_State* L) {
  lua_settop(L, 2);
  cu::move_to_new_parent(L, 1, 2);
  return 0;
}
// The position is fixed at compile time; the function table binds 0 to 3 to the prev, next, first
// and final names.
template <int Position>
int sibling(lua_State* L) {
  lua_settop(L, 2);
  cu::as_sibling_of(L, 1, 2, Position);
  return 0;
}
int l_as_sibling_of(lua_State* L) {
  lua_settop(L, 3);
  // A missing or non-numeric position means 0. A float is passed on as -1, which as_sibling_of
  // turns into 0, so 2 places first but 2.0 places before the target.
  lua_Integer position = 0;
  if (lua_isinteger(L, 3)) position = lua_tointeger(L, 3);
  else if (lua_type(L, 3) == LUA_TNUMBER) position = -1;
  cu::as_sibling_of(L, 1, 2, position);
  return 0;
}
int l_destroy_ctrl(lua_State* L) {
  lua_settop(L, 1);
  cu::destroy_ctrl(L, 1);
  return 0;
}
// The owner at 2 is not checked here; cu::register_part raises an error if it does not lead to a
// table.
int l_register_as_component_part(lua_State* L) {
  lua_settop(L, 3);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 3, LUA_TTABLE);
  cu::register_part(L, 1, 2, 3);
  return 0;
}
int l_unregister_part(lua_State* L) {
  lua_settop(L, 1);
  cu::unregister_part(L, 1);
  return 0;
}
int l_get_direct_owner_component(lua_State* L) {
  lua_settop(L, 1);
  cu::push_direct_owner(L, 1);
  return 1;
}
int l_get_owner_component(lua_State* L) {
  lua_settop(L, 1);
  cu::push_owner(L, 1);
  return 1;
}
int l_get_ctrl_prop(lua_State* L) {
  lua_settop(L, 2);
  cu::push_ctrl_prop(L, 1, 2);
  return 1;
}
int l_set_ctrl_prop(lua_State* L) {
  lua_settop(L, 3);
  cu::set_ctrl_prop(L, 1, 2, 3);
  return 0;
}
int l_replace_ctrl(lua_State* L) {
  lua_settop(L, 2);
  cu::replace_ctrl(L, 1, 2);
  return 0;
}
int l_push_creating_component(lua_State* L) {
  lua_settop(L, 1);
  cu::push_creating(L, 1);
  return 0;
}
int l_pop_creating_component(lua_State* L) {
  cu::pop_creating(L);
  return 0;
}

}  // namespace

int open_control_util(lua_State* L) {
  // Several names share one function: the visit names are the matching `_if` searches, and the
  // template argument selects ui controls only (false) or both kinds (true).
  static constexpr luaL_Reg kFunctions[] = {
      {"is_template", lua::fn<l_is_template>},
      {"is_specialized_template", lua::fn<l_is_specialized_template>},
      {"is_component_template", lua::fn<l_is_component_template>},
      {"is_component_class", lua::fn<l_is_component_class>},
      {"call_after_created", lua::fn<l_call_after_created>},
      {"emit_on_created", lua::fn<l_emit_on_created>},
      {"get_child_ui_if", lua::fn<child_if<false>>},
      {"visit_child_ui", lua::fn<child_if<false>>},
      {"get_child_ui_by", lua::fn<child_by<false>>},
      {"get_child_ui_by_name", lua::fn<child_by_name<false>>},
      {"on_prop_changed", lua::fn<l_on_prop_changed>},
      {"is_component_ctrl", lua::fn<l_is_component_ctrl>},
      {"get_next_ext_component", lua::fn<l_get_next_ext_component>},
      {"get_next_base_component", lua::fn<l_get_next_base_component>},
      {"get_final_ext_component", lua::fn<l_get_final_ext_component>},
      {"get_ctrl_type_name", lua::fn<l_get_ctrl_type_name>},
      {"is_ctrl_exists", lua::fn<l_is_ctrl_exists>},
      {"expect_ctrl_exists", lua::fn<l_expect_ctrl_exists>},
      {"get_child_if", lua::fn<child_if<true>>},
      {"visit_child_ctrl", lua::fn<child_if<true>>},
      {"get_child_by", lua::fn<child_by<true>>},
      {"get_child_by_name", lua::fn<child_by_name<true>>},
      {"get_parent", lua::fn<l_get_parent>},
      {"get_children", lua::fn<l_get_children>},
      {"move_to_new_parent", lua::fn<l_move_to_new_parent>},
      {"as_sibling_of", lua::fn<l_as_sibling_of>},
      {"as_prev_sibling_of", lua::fn<sibling<0>>},
      {"as_next_sibling_of", lua::fn<sibling<1>>},
      {"as_first_sibling_of", lua::fn<sibling<2>>},
      {"as_final_sibling_of", lua::fn<sibling<3>>},
      {"destroy_ctrl", lua::fn<l_destroy_ctrl>},
      {"register_as_component_part", lua::fn<l_register_as_component_part>},
      {"unregister_part", lua::fn<l_unregister_part>},
      {"get_direct_owner_component", lua::fn<l_get_direct_owner_component>},
      {"get_owner_component", lua::fn<l_get_owner_component>},
      {"get_ctrl_prop", lua::fn<l_get_ctrl_prop>},
      {"set_ctrl_prop", lua::fn<l_set_ctrl_prop>},
      {"replace_ctrl", lua::fn<l_replace_ctrl>},
      {"push_creating_component", lua::fn<l_push_creating_component>},
      {"pop_creating_component", lua::fn<l_pop_creating_component>},
      {nullptr, nullptr}};
  lua_createtable(L, 0, 44);
  lua::set_functions(L, kFunctions);
  // Scripts get the very list that push_creating and pop_creating work on, so what either side
  // pushes is seen by the other. Assigning another table to this field would not change the list
  // the native side uses.
  control_util::push_creating_stack(L);
  lua_setfield(L, -2, "creating_components_stack");
  return 1;
}

}  // namespace framework
