#include "gui/ui/ui_state.hpp"

#include <algorithm>
#include <charconv>

#include "framework/support/guarded.hpp"
#include "framework/text/text_forms.hpp"
#include "gui/ui/control_values.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::ui {

UiData& data(lua_State* L) { return host::ScriptState::of(L).data<UiData>(); }
host::ControlHost& controls(lua_State* L) { return host::ScriptState::of(L).services().controls; }

void push_ref(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

std::string raw_text(lua_State* L, int index, const char* key) {
  push_raw(L, index, key);
  std::string text = lua_type(L, -1) == LUA_TSTRING ? std::string(lua::to_view(L, -1)) : std::string();
  lua_pop(L, 1);
  return text;
}

// The text form of a control's id, as the host knows it.
std::string id_of(lua_State* L, int control) {
  std::string id;
  const int type = push_raw(L, control, "id");
  if (type == LUA_TSTRING) {
    id = lua::to_view(L, -1);
  } else if (type != LUA_TNIL) {
    id = lua::to_text(L, -1);
  }
  lua_pop(L, 1);
  return id;
}

std::int64_t now_ms(lua_State* L) { return host::ScriptState::of(L).services().clock.system_ms(); }

host::Callback keep_callback(lua_State* L, int index) {
  auto& ui = data(L);
  const host::Callback callback{++ui.next_callback};
  push_ref(L, ui.callbacks);
  lua_pushvalue(L, index);
  lua_rawseti(L, -2, static_cast<lua_Integer>(callback.handle));
  lua_pop(L, 1);
  return callback;
}

host::ControlValue value_at(lua_State* L, int index) {
  return ui::to_control_value(L, index, keep_callback);
}

// Whether `map` of the given registry holds the control at `control`
// under its id.
bool holds(lua_State* L, int registry, int control) {
  control = lua_absindex(L, control);
  push_ref(L, registry);
  push_raw(L, control, "id");
  lua_rawget(L, -2);
  const bool same = lua_rawequal(L, -1, control);
  lua_pop(L, 2);
  return same;
}

CreatedCheck push_created_check(lua_State* L) {
  lua_pushliteral(L, "removed");
  lua_pushliteral(L, "id");
  push_ref(L, data(L).map);
  const int map = lua_gettop(L);
  return {map - 2, map - 1, map};
}

bool push_created_id(lua_State* L, int control, const CreatedCheck& check, std::string_view& id) {
  control = lua_absindex(L, control);
  lua_pushvalue(L, check.removed);
  const bool removed = lua_rawget(L, control) != LUA_TNIL && lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (removed) return false;
  lua_pushvalue(L, check.id);
  const int type = lua_rawget(L, control);
  lua_pushvalue(L, -1);
  lua_rawget(L, check.map);
  const bool created = lua_rawequal(L, -1, control);
  lua_pop(L, 1);
  if (!created) {
    lua_pop(L, 1);
    return false;
  }
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    id = lua::to_view(L, -1);  // converts the pushed copy only
  } else {
    luaL_tolstring(L, -1, nullptr);
    lua_replace(L, -2);
    id = lua::to_view(L, -1);
  }
  return true;
}

bool is_created(lua_State* L, int control) {
  control = lua_absindex(L, control);
  const int top = lua_gettop(L);
  std::string_view id;
  const bool created = push_created_id(L, control, push_created_check(L), id);
  lua_settop(L, top);
  return created;
}

// ---- host calls through the counting proxy -------------------------------

void host_set(lua_State* L, std::string_view id, std::string_view property, int value) {
  ++data(L).calls;
  controls(L).set(id, property, value_at(L, value));
}

// set_show: only for created ids, and-ed with the control's `_visible`.
void host_show(lua_State* L, std::string_view id, bool visible) {
  auto& ui = data(L);
  push_ref(L, ui.map);
  lua::push(L, id);
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  push_raw(L, -1, "_visible");
  const bool own = lua_isnil(L, -1) || lua_toboolean(L, -1);
  lua_pop(L, 3);
  ++ui.calls;
  controls(L).show(id, visible && own);
}

std::vector<host::ControlValue> host_call(lua_State* L, std::string_view name, std::string_view id,
                                          std::vector<host::ControlValue> args) {
  ++data(L).calls;
  return controls(L).call(name, id, std::move(args));
}

void push_list_copy(lua_State* L, int list) {
  list = lua_absindex(L, list);
  const auto n = static_cast<lua_Integer>(lua_istable(L, list) ? lua_rawlen(L, list) : 0);
  lua_createtable(L, static_cast<int>(n), 0);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, list, i);
    lua_rawseti(L, -2, i);
  }
}

void append(lua_State* L, int list, int value) {
  list = lua_absindex(L, list);
  lua_pushvalue(L, value);
  lua_rawseti(L, list, static_cast<lua_Integer>(lua_rawlen(L, list)) + 1);
}

// Takes the entry equal to `value` out of the list. A control stands once
// in its parent's list, and mostly near the end (it was just added), so the
// search runs from the end.
void take_out(lua_State* L, int list, int value) {
  list = lua_absindex(L, list);
  value = lua_absindex(L, value);
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, list));
  for (lua_Integer i = n; i >= 1; --i) {
    lua_rawgeti(L, list, i);
    const bool same = lua_rawequal(L, -1, value);
    lua_pop(L, 1);
    if (!same) continue;
    for (lua_Integer j = i; j < n; ++j) {
      lua_rawgeti(L, list, j + 1);
      lua_rawseti(L, list, j);
    }
    lua_pushnil(L);
    lua_rawseti(L, list, n);
    return;
  }
}

void make_root(lua_State* L) {
  auto& ui = data(L);
  if (ui.root != LUA_NOREF) return;
  host::ControlRecord record;
  record.type = "panel";
  record.id = "main";
  record.properties["image"] = std::string();
  record.properties["static"] = true;
  record.properties["clip"] = false;
  auto layout = std::make_shared<host::ControlTable>();
  layout->fields["grow_width"] = std::int64_t{1};
  layout->fields["grow_height"] = std::int64_t{1};
  record.properties["layout"] = layout;
  record.properties["fix_scale"] = true;
  record.properties["z_index"] = std::int64_t{0};
  controls(L).create({std::move(record)});

  lua_createtable(L, 0, 3);
  lua_pushstring(L, "main");
  set_raw(L, -2, "type");
  lua_pushstring(L, "main");
  set_raw(L, -2, "id");
  lua_newtable(L);
  set_raw(L, -2, "child");
  push_ref(L, ui.meta);
  lua_setmetatable(L, -2);
  push_ref(L, ui.map);
  lua_pushstring(L, "main");
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  ui.root = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Adding `child` under `control` on the script side.
void attach(lua_State* L, int control, int child) {
  control = lua_absindex(L, control);
  child = lua_absindex(L, child);
  if (!lua_istable(L, child)) return;
  const int top = lua_gettop(L);
  const bool placeholder = push_raw(L, child, "__not_ui") != LUA_TNIL;
  lua_settop(L, top);
  if (placeholder) return;
  if (push_raw(L, child, "parent") == LUA_TTABLE && push_raw(L, -1, "child") == LUA_TTABLE) {
    take_out(L, -1, child);
  }
  lua_settop(L, top);
  if (push_raw(L, control, "child") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, control, "child");
  }
  append(L, -1, child);
  lua_pop(L, 1);
  lua_pushvalue(L, control);
  set_raw(L, child, "parent");
}

// view: the record at `record` becomes a waiting control under the root.
void make_view(lua_State* L, int record) {
  record = lua_absindex(L, record);
  make_root(L);
  auto& ui = data(L);
  ++ui.index;
  if (push_raw(L, record, "id") == LUA_TNIL) {
    // "ui-<number>-<name>"
    char number[32];
    const auto end = std::to_chars(number, number + sizeof number, ui.index).ptr;
    std::string id = "ui-";
    id.append(number, end);
    id += '-';
    if (push_raw(L, record, "name") == LUA_TSTRING) {
      id += lua::to_view(L, -1);
    } else {
      id += lua::to_text(L, -1);
    }
    lua_pop(L, 1);
    lua::push(L, id);
    set_raw(L, record, "id");
  }
  lua_pop(L, 1);
  lua_newtable(L);
  set_raw(L, record, "child");
  push_ref(L, ui.meta);
  lua_setmetatable(L, record);
  push_ref(L, ui.root);
  attach(L, -1, record);
  lua_pop(L, 1);
  // ui_id_map and the queue
  push_ref(L, ui.id_map);
  push_raw(L, record, "id");
  lua_pushvalue(L, record);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  push_ref(L, ui.queue);
  append(L, -1, record);
  lua_pop(L, 1);
}

// ---- the prop-changed notice -------------------------------------------

// The two-way binds and the control's own prop-changed hook hang here once
// they exist; until then a change notice reaches nobody.
void emit_prop_changed(lua_State* L, int /*control*/, int /*property*/, int /*value*/) { (void)L; }


// ---- deep copy -----------------------------------------------------------

// The number of entries of the record at `index`; `nests` tells whether a
// record stands among them (as a key or a value).
int count_entries(lua_State* L, int index, bool& nests) {
  int n = 0;
  nests = false;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    nests = nests || lua_istable(L, -1) || lua_istable(L, -2);
    ++n;
    lua_pop(L, 1);
  }
  return n;
}

// A new record sized for the `n` entries of the record at `index`.
void push_sized_like(lua_State* L, int index, int n) {
  const int list = static_cast<int>(std::min<lua_Unsigned>(lua_rawlen(L, index), static_cast<lua_Unsigned>(n)));
  lua_createtable(L, list, n - list);
}

// Copies the value at `index`, a record `depth` levels down; `seen` maps
// records to their copies.
void push_deep_copy(lua_State* L, int index, int seen, int depth) {
  index = lua_absindex(L, index);
  if (!lua_istable(L, index)) {
    lua_pushvalue(L, index);
    return;
  }
  if (depth > text::kMaxNesting) {
    throw lua::Error("deep_copy: records nested deeper than " + std::to_string(text::kMaxNesting) +
                     " levels");
  }
  luaL_checkstack(L, 4, "deep_copy: records nested too deeply");
  lua_pushvalue(L, index);
  if (lua_rawget(L, seen) != LUA_TNIL) return;
  lua_pop(L, 1);
  bool nested = false;
  push_sized_like(L, index, count_entries(L, index, nested));
  const int copy = lua_gettop(L);
  lua_pushvalue(L, index);
  lua_pushvalue(L, copy);
  lua_rawset(L, seen);
  lua_pushnil(L);
  while (lua_next(L, index)) {
    push_deep_copy(L, -2, seen, depth + 1);
    push_deep_copy(L, -2, seen, depth + 1);
    lua_rawset(L, copy);
    lua_pop(L, 1);
  }
}

void deep_copy(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (!lua_istable(L, index)) {
    lua_pushvalue(L, index);
    return;
  }
  bool nested = false;
  const int n = count_entries(L, index, nested);
  if (!nested) {  // no record inside: one level
    push_sized_like(L, index, n);
    lua_pushnil(L);
    while (lua_next(L, index)) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -4);
    }
    return;
  }
  lua_newtable(L);
  push_deep_copy(L, index, lua_gettop(L), 1);
  lua_remove(L, -2);
}

}  // namespace framework::ui
