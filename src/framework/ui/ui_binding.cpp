#include "framework/ui/ui_binding.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "framework/bind/bind_binding.hpp"
#include "framework/guard/guarded_table.hpp"
#include "framework/module_names.hpp"
#include "framework/ui/control_values.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// The 28 properties every builtin control follows, in this order.
constexpr std::array<const char*, 28> kCommonProperties = {
    "swallow_event", "swallow_events", "static",       "overflow",       "enable_drag",
    "enable_drop",   "z_index",        "clip",         "enable",         "show",
    "color",         "image",          "mask_image",   "border",         "border_percent",
    "ignore_border", "opacity",        "focus",        "scale",          "rotate",
    "low_level",     "fixsize_border", "render_group", "flip_x",         "flip_y",
    "fix_scale",     "fix_border",     "meta_info_str"};

// "set_" names that are host setters of their own, not property writes.
constexpr std::array<std::string_view, 10> kPlainSetters = {
    "set_global_scale",        "set_control_prop",      "set_show",
    "set_line_width",          "set_line_color",        "set_fill_color",
    "set_window_silent",       "set_scene_view_priority", "set_scene_view_scale",
    "set_scene_view_scissor_rect"};

// Fields of a control record that stay on the script side.
constexpr std::array<std::string_view, 10> kScriptFields = {
    "type", "id", "parent", "child", "removed", "on_remove", "_flush", "event", "array",
    "_visible"};

constexpr double kSlowMs = 100;

struct UiData final : host::ControlEvents {
  ~UiData() override {
    if (host) host->listen(nullptr);
  }

  void animation_step(host::Callback callback, double value) override {
    lua_State* L = main;
    lua_rawgeti(L, LUA_REGISTRYINDEX, callbacks);
    lua_rawgeti(L, -1, static_cast<lua_Integer>(callback.handle));
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
      lua_pop(L, 1);
      return;
    }
    lua_pushnumber(L, value);
    call_reported(L, 1);
  }

  lua_State* main = nullptr;
  host::ControlHost* host = nullptr;
  bool made = false;
  int ui = LUA_NOREF;
  int map = LUA_NOREF;     // id -> created control (root included)
  int id_map = LUA_NOREF;  // id -> every control made by `view`
  int queue = LUA_NOREF;   // controls waiting for the next batch
  int ticks = LUA_NOREF;   // tick callback -> control (weak values)
  int creates = LUA_NOREF; // type name -> create function
  int meta = LUA_NOREF;    // the metatable of control records
  int mt = LUA_NOREF;      // the shared control operations
  int gui = LUA_NOREF;
  int callbacks = LUA_NOREF;  // handle -> function handed to the host
  int binds = LUA_NOREF;      // `bind` of `ui`
  int lists = LUA_NOREF;      // `list` of `ui`
  int root = LUA_NOREF;
  int common_keys = LUA_NOREF;  // the common property names, as Lua texts
  lua_Integer index = 0;
  std::int64_t calls = 0;
  std::int64_t next_callback = 0;
  std::string flush = "stop";
};

UiData& data(lua_State* L) { return host::ScriptState::of(L).data<UiData>(); }
host::ControlHost& controls(lua_State* L) { return host::ScriptState::of(L).services().controls; }

void push_ref(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

// The record's own field (no metamethods).
int raw(lua_State* L, int index, const char* key) {
  index = lua_absindex(L, index);
  lua_pushstring(L, key);
  return lua_rawget(L, index);
}

void set_raw(lua_State* L, int index, const char* key) {
  index = lua_absindex(L, index);
  lua_pushstring(L, key);
  lua_insert(L, -2);
  lua_rawset(L, index);
}

std::string raw_text(lua_State* L, int index, const char* key) {
  raw(L, index, key);
  std::string text = lua_type(L, -1) == LUA_TSTRING ? std::string(lua::to_view(L, -1)) : std::string();
  lua_pop(L, 1);
  return text;
}

bool raw_flag(lua_State* L, int index, const char* key) {
  raw(L, index, key);
  const bool flag = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return flag;
}

// The text form of a control's id, as the host knows it.
std::string id_of(lua_State* L, int control) {
  raw(L, control, "id");
  std::string id = lua_isnil(L, -1) ? std::string() : lua::to_text(L, -1);
  lua_pop(L, 1);
  return id;
}

void log_line(lua_State* L, host::Level level, const std::string& text) {
  host::ScriptState::of(L).services().logger.log(level, text);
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
  raw(L, control, "id");
  lua_rawget(L, -2);
  const bool same = lua_rawequal(L, -1, control);
  lua_pop(L, 2);
  return same;
}

bool is_created(lua_State* L, int control) {
  return !raw_flag(L, control, "removed") && holds(L, data(L).map, control);
}

// ---- host calls through the counting proxy -------------------------------

void host_set(lua_State* L, const std::string& id, const char* property, int value) {
  ++data(L).calls;
  controls(L).set(id, property, value_at(L, value));
}

// set_show: only for created ids, and-ed with the control's `_visible`.
void host_show(lua_State* L, const std::string& id, bool visible) {
  auto& ui = data(L);
  push_ref(L, ui.map);
  lua::push(L, id);
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  raw(L, -1, "_visible");
  const bool own = lua_isnil(L, -1) || lua_toboolean(L, -1);
  lua_pop(L, 3);
  ++ui.calls;
  controls(L).show(id, visible && own);
}

std::vector<host::ControlValue> values_from(lua_State* L, int first) {
  std::vector<host::ControlValue> values;
  for (int i = first; i <= lua_gettop(L); ++i) values.push_back(value_at(L, i));
  return values;
}

// A property write of `set_<name>`. Upvalue: the property name.
int gui_set_property(lua_State* L) {
  const std::string id = lua::to_text(L, 1);
  const char* property = lua_tostring(L, lua_upvalueindex(1));
  if (lua_gettop(L) <= 2) {
    lua_settop(L, 2);
    host_set(L, id, property, 2);
    return 0;
  }
  // Several values travel as one list.
  lua_createtable(L, lua_gettop(L) - 1, 0);
  for (int i = 2; i < lua_gettop(L); ++i) {
    lua_pushvalue(L, i);
    lua_rawseti(L, -2, i - 1);
  }
  host_set(L, id, property, lua_gettop(L));
  return 0;
}

// Any other control function. Upvalue: its name.
int gui_call(lua_State* L) {
  const std::string id = lua_isnoneornil(L, 1) ? std::string() : lua::to_text(L, 1);
  ++data(L).calls;
  auto results = controls(L).call(lua::to_view(L, lua_upvalueindex(1)), id, values_from(L, 2));
  for (const auto& result : results) ui::push_control_value(L, result);
  return static_cast<int>(results.size());
}

int gui_set_show(lua_State* L) {
  host_show(L, lua::to_text(L, 1), lua_toboolean(L, 2));
  return 0;
}

int no_results(lua_State*, int, lua_KContext) { return 0; }

int gui_set_array(lua_State* L) {
  lua_settop(L, 2);
  push_ref(L, data(L).id_map);
  lua_pushvalue(L, 1);
  if (lua_rawget(L, -2) != LUA_TTABLE) return 0;
  if (raw(L, -1, "__set_array") != LUA_TFUNCTION) return 0;
  lua_pushvalue(L, 2);
  return lua::call<no_results>(L, 1, 0, 0);
}

// __index of `gui`: makes the forwarding function of a name once.
int gui_index(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string_view name = lua::to_view(L, 2);
  bool plain = false;
  for (auto setter : kPlainSetters) plain = plain || setter == name;
  if (name == "set_show") {
    lua::push<gui_set_show>(L);
  } else if (name == "set_array") {
    lua::push<gui_set_array>(L);
  } else if (name.starts_with("set_") && !plain) {
    lua::push(L, name.substr(4));
    lua::push<gui_set_property>(L, 1);
  } else {
    lua_pushvalue(L, 2);
    lua::push<gui_call>(L, 1);
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, 1);
  return 1;
}

// ---- the root, `view` and the tree on the script side -----------------------

// The control record's metatable: the shared operations, then the defaults
// of fields that read as something while absent.
int control_index(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  if (lua_type(L, 2) != LUA_TSTRING) return 1;
  const std::string_view key = lua::to_view(L, 2);
  if (key == "show" || key == "_visible") {
    lua_pushboolean(L, 1);
  } else if (key == "id") {
    lua_pushstring(L, "未知");
  } else if (key == "name") {
    lua_pushstring(L, "匿名");
  }
  return 1;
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
  const bool placeholder = raw(L, child, "__not_ui") != LUA_TNIL;
  lua_settop(L, top);
  if (placeholder) return;
  if (raw(L, child, "parent") == LUA_TTABLE && raw(L, -1, "child") == LUA_TTABLE) {
    take_out(L, -1, child);
  }
  lua_settop(L, top);
  if (raw(L, control, "child") != LUA_TTABLE) {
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
  if (raw(L, record, "id") == LUA_TNIL) {
    raw(L, record, "name");
    const std::string name = lua::to_text(L, -1);
    lua_pop(L, 1);
    lua::push(L, "ui-" + std::to_string(ui.index) + "-" + name);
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
  raw(L, record, "id");
  lua_pushvalue(L, record);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  push_ref(L, ui.queue);
  append(L, -1, record);
  lua_pop(L, 1);
}

int ui_view(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  make_view(L, 1);
  return 1;
}

int ui_add_wait_to_create_ctrl(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  auto& ui = data(L);
  push_ref(L, ui.id_map);
  raw(L, 1, "id");
  lua_pushvalue(L, 1);
  lua_rawset(L, -3);
  push_ref(L, ui.queue);
  append(L, -1, 1);
  return 0;
}

// ---- the prop-changed notice -------------------------------------------

// The two-way binds and the control's own prop-changed hook hang here once
// they exist; until then a change notice reaches nobody.
void emit_prop_changed(lua_State* L, int /*control*/, int /*property*/, int /*value*/) { (void)L; }

int ui_emit_prop_changed(lua_State* L) {
  emit_prop_changed(L, 1, 2, 3);
  return 0;
}

// ---- watch -------------------------------------------------------------

// A property watcher. Upvalues: 1 control, 2 key, 3 format (or nil).
// Called with (level, value) or (level, sub-keys..., value); the value,
// formatted when there is a format, is on top when `apply_value` runs.
int apply_value(lua_State* L, int /*status*/, lua_KContext /*ctx*/) {
  const int value = lua_gettop(L);
  const int control = lua_upvalueindex(1);
  const char* key = lua_tostring(L, lua_upvalueindex(2));
  lua_pushvalue(L, value);
  set_raw(L, control, key);
  if (!is_created(L, control)) return 0;
  const std::string id = id_of(L, control);
  if (std::string_view(key) == "show") {
    host_show(L, id, lua_toboolean(L, value));
  } else {
    host_set(L, id, key, value);
  }
  emit_prop_changed(L, control, lua_upvalueindex(2), value);
  return 0;
}

int property_watcher(lua_State* L) {
  if (lua_isnil(L, lua_upvalueindex(3))) return apply_value(L, LUA_OK, 0);
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_pushvalue(L, -2);
  return lua::call<apply_value>(L, 1, 1, 0);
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
    lua_pushvalue(L, key);
    lua_insert(L, -2);
    lua_rawset(L, control);
  }
  if (bind == 0) return;
  lua_pushvalue(L, key);
  const bool bound = lua_gettable(L, bind) != LUA_TNIL;
  lua_pop(L, 1);
  if (!bound) return;
  lua_pushvalue(L, control);
  lua_pushvalue(L, key);
  if (format != 0) {
    lua_pushvalue(L, format);
  } else {
    lua_pushnil(L);
  }
  lua::push<property_watcher>(L, 3);
  binds::watch(L, store, lua_tostring(L, key));
}

// Pushes the template's `bind` record and returns its index, or 0 (and
// pushes nothing) when it has none.
int push_bind_record(lua_State* L, int node) {
  if (lua_getfield(L, node, "bind") == LUA_TTABLE) return lua_gettop(L);
  lua_pop(L, 1);
  return 0;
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
  if (raw(L, control, field) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, control, field);
  }
  lua_pushvalue(L, subkey);
  lua_pushvalue(L, value);
  lua_settable(L, -3);
  if (!to_host || !is_created(L, control)) return 0;
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, subkey);
  lua_pushvalue(L, value);
  lua_settable(L, -3);
  host_set(L, id_of(L, control), field, lua_gettop(L));
  lua_pop(L, 1);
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

// ---- deep copy -----------------------------------------------------------

// Copies the value at `index`; `seen` maps records to their copies.
void push_deep_copy(lua_State* L, int index, int seen) {
  index = lua_absindex(L, index);
  if (!lua_istable(L, index)) {
    lua_pushvalue(L, index);
    return;
  }
  lua_pushvalue(L, index);
  if (lua_rawget(L, seen) != LUA_TNIL) return;
  lua_pop(L, 1);
  lua_newtable(L);
  const int copy = lua_gettop(L);
  lua_pushvalue(L, index);
  lua_pushvalue(L, copy);
  lua_rawset(L, seen);
  lua_pushnil(L);
  while (lua_next(L, index)) {
    push_deep_copy(L, -2, seen);
    push_deep_copy(L, -2, seen);
    lua_rawset(L, copy);
    lua_pop(L, 1);
  }
}

// Whether the record holds a record (as a key or a value).
bool nests(lua_State* L, int index) {
  lua_pushnil(L);
  while (lua_next(L, index)) {
    if (lua_istable(L, -1) || lua_istable(L, -2)) {
      lua_pop(L, 2);
      return true;
    }
    lua_pop(L, 1);
  }
  return false;
}

void deep_copy(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (!lua_istable(L, index) || !nests(L, index)) {  // no record inside: one level
    if (!lua_istable(L, index)) {
      lua_pushvalue(L, index);
      return;
    }
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, index)) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -4);
    }
    return;
  }
  lua_newtable(L);
  push_deep_copy(L, index, lua_gettop(L));
  lua_remove(L, -2);
}

int ui_deep_copy(lua_State* L) {
  lua_settop(L, 1);
  deep_copy(L, 1);
  return 1;
}

// ---- removal -------------------------------------------------------------

void forget(lua_State* L, int registry, int control, const std::string& id, bool& held) {
  if (!holds(L, registry, control)) return;
  held = true;
  push_ref(L, registry);
  lua::push(L, id);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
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
  if (raw(L, control, "id") == LUA_TNIL) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  // Only this control's own entries: a later control that took its id
  // stays registered and stays at the host.
  const std::string id = id_of(L, control);
  auto& ui = data(L);
  bool held = false;
  forget(L, ui.map, control, id, held);
  forget(L, ui.id_map, control, id, held);
  if (held) controls(L).remove(id);
}

// Logs a failed `on_remove` when there was no reporter to do it.
void settle_on_remove(lua_State* L, int status, int reporter) {
  if (status != LUA_OK && status != LUA_YIELD && lua_isnil(L, reporter)) {
    host::ScriptState::of(L).services().logger.log(host::Level::error, lua::to_text(L, -1));
  }
}

// Runs the walk to its end; `resume` is the continuation of the caller.
void run_removal(lua_State* L, int base, lua_KFunction resume) {
  for (;;) {
    const int n = frame_count(L, base);
    lua_settop(L, base + n * kRemovalFrame);
    if (n == 0) return;
    const int frame = base + 1 + (n - 1) * kRemovalFrame;
    const lua_Integer next = lua_tointeger(L, frame + 2);
    if (lua_rawgeti(L, frame + 1, next) != LUA_TNIL) {
      lua_pushinteger(L, next + 1);
      lua_replace(L, frame + 2);
      const int control = lua_gettop(L);
      if (!lua_istable(L, control) || raw_flag(L, control, "removed")) continue;
      if (n == 1 && raw(L, control, "parent") == LUA_TTABLE && raw(L, -1, "child") == LUA_TTABLE) {
        take_out(L, -1, control);
      }
      lua_settop(L, control);
      lua_pushboolean(L, 1);
      set_raw(L, control, "removed");
      if (raw(L, control, "child") != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
      }
      lua_newtable(L);
      set_raw(L, control, "child");
      lua_pushinteger(L, 1);
      set_frame_count(L, base, n + 1);
      continue;
    }
    lua_pop(L, 1);
    set_frame_count(L, base, n - 1);
    if (n == 1) continue;
    forget_control(L, frame);
    if (raw(L, frame, "on_remove") == LUA_TNIL) continue;
    push_reporter(L);
    const int reporter = lua_gettop(L);
    lua_pushvalue(L, reporter - 1);
    lua_pushvalue(L, frame);
    const int status = lua_pcallk(L, 1, 0, lua_isnil(L, reporter) ? 0 : reporter, base, resume);
    settle_on_remove(L, status, reporter);
  }
}

// The continuation after an `on_remove` that yielded: the reporter sits
// right above the frames still counted, plus the one just finished.
template <int (*Finish)(lua_State*, int)>
int removal_resume(lua_State* L, int status, lua_KContext ctx) {
  const int base = static_cast<int>(ctx);
  settle_on_remove(L, status, base + (frame_count(L, base) + 1) * kRemovalFrame + 2);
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

// ---- compiling templates ----------------------------------------------

// The common part of every builtin control, after its create function.
void common_part(lua_State* L, int control, int node, int store) {
  const int top = lua_gettop(L);
  push_ref(L, data(L).common_keys);
  const int keys = lua_gettop(L);
  const int bind_record = push_bind_record(L, node);
  for (lua_Integer i = 1; i <= static_cast<lua_Integer>(kCommonProperties.size()); ++i) {
    lua_rawgeti(L, keys, i);
    watch_property(L, control, node, store, lua_gettop(L), bind_record, 0);
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  lua_getfield(L, node, "name");
  set_raw(L, control, "name");
  for (const char* key : {"event", "layout", "transition"}) {
    lua_getfield(L, node, key);
    if (lua_istable(L, -1)) {
      deep_copy(L, -1);
      lua_remove(L, -2);
    }
    set_raw(L, control, key);
  }
  lua_getfield(L, node, "__metadata");
  set_raw(L, control, "__metadata");

  const bool bound = lua_getfield(L, node, "bind") == LUA_TTABLE;
  const int bind = lua_gettop(L);
  bool bound_event = false;
  if (bound) {
    bound_event = lua_getfield(L, bind, "event") != LUA_TNIL;
    lua_pop(L, 1);
  }
  if (raw(L, control, "static") == LUA_TNIL && raw(L, control, "enable") == LUA_TNIL &&
      raw(L, control, "enable_scroll") == LUA_TNIL && raw(L, control, "event") == LUA_TNIL &&
      raw_text(L, control, "type") != "viewport" && !bound_event) {
    lua_pushboolean(L, 1);
    set_raw(L, control, "static");
  }
  lua_settop(L, bind);
  if (bound) {
    if (lua_getfield(L, bind, "layout") != LUA_TNIL) watch_record(L, control, store, "layout", true);
    if (lua_getfield(L, bind, "event") != LUA_TNIL) watch_record(L, control, store, "event", false);
    if (lua_getfield(L, bind, "transition") != LUA_TNIL) {
      watch_record(L, control, store, "transition", true);
    }
  }
  lua_settop(L, bind - 1);
}

// Compiling walks the template tree with frames on the Lua stack instead
// of C++ recursion, so a create function may yield. From `base`: the frame
// count, then per frame the slots below.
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
enum Phase { kStart, kCalled, kChildren };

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
void begin_children(lua_State* L, int frame) {
  const int control = frame + kControl;
  common_part(L, control, frame + kNode, frame + kStore);
  lua_getfield(L, frame + kStore, "outer");
  lua_replace(L, frame + kOuter);
  set_slot_integer(L, frame, kPhase, kChildren);
  set_slot_integer(L, frame, kNext, 1);
  if (lua_getfield(L, frame + kNode, "array") == LUA_TNIL) {
    lua_pop(L, 1);
    set_slot_integer(L, frame, kRows, -1);
    return;
  }
  const auto rows = static_cast<lua_Integer>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  set_slot_integer(L, frame, kRows, rows);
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
  lua_getfield(L, frame + kNode, "imgui_slot");
  const bool marked = lua_toboolean(L, -1);
  lua_pop(L, 1);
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
  begin_children(L, frame);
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
      use_outer = lua_getfield(L, child, "_use_outer") != LUA_TNIL && lua_toboolean(L, -1) &&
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
    const int frame = base + 1 + (n - 1) * kCompileFrame;
    switch (slot_integer(L, frame, kPhase)) {
      case kStart: {
        lua_settop(L, frame + kCompileFrame - 1);
        const int node = frame + kNode;
        if (!lua_istable(L, node)) luaL_error(L, "a template must be a table, got %s", luaL_typename(L, node));
        binds::load(L, frame + kStore, node);
        push_ref(L, data(L).creates);
        lua_getfield(L, node, "__ui_type");
        if (lua_rawget(L, -2) != LUA_TFUNCTION) {
          lua_getfield(L, node, "__ui_type");
          luaL_error(L, "no control type registered as %s", luaL_tolstring(L, -1, nullptr));
        }
        lua_remove(L, -2);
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
      default:
        lua_settop(L, frame + kCompileFrame - 1);
        next_child(L, base, frame);
    }
  }
}

// create(template, name, store, parent) -> root, bind interface, slot.
// Stack: 1-4 the arguments, 5 the queue length before, 6 the start time,
// 7 the walk's base.
int create_finish(lua_State* L) {
  constexpr int frame = 8;
  lua_settop(L, frame + kCompileFrame - 1);
  const double ms = static_cast<double>(now_ms(L) - lua_tointeger(L, 6));
  if (ms > kSlowMs) {
    push_ref(L, data(L).queue);
    const auto made = static_cast<long long>(lua_rawlen(L, -1)) - lua_tointeger(L, 5);
    lua_pop(L, 1);
    const std::string name = lua::to_text(L, 2);
    char text[512];
    std::snprintf(text, sizeof text, "预创建控件耗时过高 [%.2f]ms [%s] [%lld]个控件", ms, name.c_str(), made);
    log_line(L, host::Level::warn, text);
    host::ScriptState::of(L).services().logger.print(text);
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
  lua_pushinteger(L, 0);          // 7: the walk
  push_compile_frame(L, 7, 1, 3, 4);
  run_compile(L, 7, &lua::continuation<create_resume>);
  return create_finish(L);
}

int set_array_resume(lua_State* L, int /*status*/, lua_KContext ctx) {
  run_compile(L, static_cast<int>(ctx), &lua::continuation<set_array_resume>);
  lua_settop(L, 0);
  return 0;
}

// set_array(control, count, template, store)
int ui_set_array(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const lua_Integer count = luaL_checkinteger(L, 2);
  luaL_checktype(L, 3, LUA_TTABLE);
  luaL_checktype(L, 4, LUA_TTABLE);
  lua_settop(L, 4);
  if (raw_flag(L, 1, "removed") || raw(L, 1, "array") == LUA_TNIL) return 0;
  const lua_Integer old = static_cast<lua_Integer>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  if (old == count) return 0;
  lua_pushinteger(L, count);
  set_raw(L, 1, "array");
  if (count > old) {
    // One frame for the control itself, already past its create function:
    // it compiles rows old+1 to count of the template's children.
    constexpr int base = 5;
    lua_pushinteger(L, 0);
    push_compile_frame(L, base, 3, 4, 1);
    constexpr int frame = base + 1;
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
  raw(L, 1, "child");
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

// ---- registration of types ------------------------------------------------

// Under `inner`: "source function line name" of the constructor's caller.
void stamp_meta_info(lua_State* L, int record) {
  if (!host::ScriptState::of(L).services().args.has("inner")) return;
  lua_Debug ar{};
  std::string text;
  if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "Sln", &ar)) {
    text = std::string(ar.source ? ar.source : "") + " " + (ar.name ? ar.name : "") + " " +
           std::to_string(ar.currentline);
  } else {
    text = "  0";
  }
  std::string name;
  for (const char* key : {"name", "id"}) {
    lua_getfield(L, record, key);
    const int type = lua_type(L, -1);
    if (name.empty() && type != LUA_TNIL && type != LUA_TTABLE) name = lua::to_text(L, -1);
    lua_pop(L, 1);
    if (!name.empty()) break;
  }
  lua::push(L, text + " " + name);
  lua_setfield(L, record, "meta_info_str");
}

void stamp(lua_State* L, int record, int type_name, int tag) {
  if (tag != 0) {
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, tag);
    lua_rawseti(L, -2, 1);
    lua_setfield(L, record, "__part_tags");
  }
  lua_pushvalue(L, type_name);
  lua_setfield(L, record, "__ui_type");
  stamp_meta_info(L, record);
}

// Upvalues: 1 type name, 2 tag.
int tagged_constructor(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  stamp(L, 1, lua_upvalueindex(1), lua_upvalueindex(2));
  return 1;
}

// Upvalue: the type name.
int constructor(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua::push<tagged_constructor>(L, 2);
    return 1;
  }
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  stamp(L, 1, lua_upvalueindex(1), 0);
  return 1;
}

// template(create function, type name) -> constructor. A second
// registration of a name is reported and replaces the create function, and
// the constructor is still returned (so reloading a type keeps it usable).
int ui_template(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  luaL_checktype(L, 2, LUA_TSTRING);
  push_ref(L, data(L).creates);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) != LUA_TNIL) {
    log_line(L, host::Level::error, "repeat register ui:" + std::string(lua::to_view(L, 2)));
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 1);
  lua_rawset(L, -3);
  lua_pushvalue(L, 2);
  lua::push<constructor>(L, 1);
  return 1;
}

int ui_register_ui_creates(lua_State* L) {
  luaL_checktype(L, 1, LUA_TSTRING);
  push_ref(L, data(L).creates);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_rawset(L, -3);
  return 0;
}

// ---- flush ---------------------------------------------------------------

int ui_flush(lua_State* L) {
  auto& ui = data(L);
  if (lua_type(L, 1) == LUA_TSTRING) {
    ui.flush = lua::to_view(L, 1);
    return 0;
  }
  if (lua_istable(L, 1)) {
    lua::push(L, ui.flush);
    set_raw(L, 1, "_flush");
    return 0;
  }
  lua_settop(L, 0);
  push_ref(L, ui.lists);
  lua_newtable(L);  // 2: the collected names
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    if (lua_istable(L, -1) && raw_text(L, -1, "_flush") == "collect") append(L, 2, -2);
    lua_pop(L, 1);
  }
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, 2));
  lua_createtable(L, static_cast<int>(n), 0);  // 3: their roots
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 2, i);
    lua_pushvalue(L, -1);
    lua_rawget(L, 1);
    lua_rawseti(L, 3, i);
    lua_pushnil(L);
    lua_rawset(L, 1);
  }
  return remove_all<finish_nothing>(L, 3);
}

// ---- the control operations ---------------------------------------------

// %q of the string library.
void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\' || c == '\n') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\0' || (c < 0x20) || c == 0x7f) {
      const bool digit_next = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, digit_next ? "\\%03d" : "\\%d", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

int control_tostring(lua_State* L) {
  std::string out;
  lua_settop(L, 1);
  for (int depth = 0; lua_istable(L, -1) && depth < 256; ++depth) {
    const int control = lua_gettop(L);
    if (depth > 0) out += " <- ";
    out += '{';
    lua_getfield(L, control, "type");
    out += lua::to_text(L, -1);
    out += '|';
    lua_getfield(L, control, "id");
    append_quoted(out, lua::to_text(L, -1));
    out += '|';
    lua_getfield(L, control, "name");
    append_quoted(out, lua::to_text(L, -1));
    out += '}';
    lua_settop(L, control);
    raw(L, control, "parent");
  }
  lua::push(L, out);
  return 1;
}

int remove_tick(lua_State* L) {
  push_ref(L, data(L).ticks);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushnil(L);
  lua_rawset(L, -3);
  return 0;
}

int control_on_tick(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  push_ref(L, data(L).ticks);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 1);
  lua_rawset(L, -3);
  lua_pushvalue(L, 2);
  lua::push<remove_tick>(L, 1);
  return 1;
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

int control_add_child(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  if (raw_flag(L, 1, "removed") || raw(L, 1, "array") != LUA_TNIL) {
    lua_pushboolean(L, 0);
    return 1;
  }
  lua_pop(L, 1);
  attach(L, 1, 2);
  lua_pushboolean(L, 1);
  return 1;
}

int control_rect(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!is_created(L, 1)) return 0;
  const auto rect = controls(L).rect(id_of(L, 1));
  if (!rect) return 0;
  lua_pushnumber(L, rect->x);
  lua_pushnumber(L, rect->y);
  lua_pushnumber(L, rect->width);
  lua_pushnumber(L, rect->height);
  return 4;
}

int control_get_image_wh(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  push_ref(L, data(L).gui);
  lua_getfield(L, -1, "get_image_wh");
  raw(L, 1, "id");
  lua_call(L, 1, LUA_MULTRET);
  return lua_gettop(L) - 2;
}

int control_set_visible(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const bool flag = lua_toboolean(L, 2);
  raw(L, 1, "_visible");
  const bool current = lua_isnil(L, -1) || lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (current == flag) return 0;
  lua_pushboolean(L, flag);
  set_raw(L, 1, "_visible");
  raw(L, 1, "show");
  const bool show = lua_isnil(L, -1) || lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (show) host_show(L, id_of(L, 1), flag);
  return 0;
}

const luaL_Reg kControlOperations[] = {
    {"on_tick", lua::fn<control_on_tick>},
    {"remove", lua::fn<control_remove>},
    {"add_child", lua::fn<control_add_child>},
    {"rect", lua::fn<control_rect>},
    {"get_image_wh", lua::fn<control_get_image_wh>},
    {"set_visible", lua::fn<control_set_visible>},
    {nullptr, nullptr},
};

// ---- the UI tick -----------------------------------------------------------

void run_tick_callbacks(lua_State* L, int ms) {
  auto& ui = data(L);
  push_ref(L, ui.ticks);
  const int ticks = lua_gettop(L);
  lua_newtable(L);  // callback, control, callback, control ...
  const int entries = lua_gettop(L);
  lua_Integer n = 0;
  lua_pushnil(L);
  while (lua_next(L, ticks)) {
    lua_pushvalue(L, -2);
    lua_rawseti(L, entries, ++n);
    lua_rawseti(L, entries, ++n);
  }
  for (lua_Integer i = 1; i <= n; i += 2) {
    lua_rawgeti(L, entries, i);      // callback
    lua_rawgeti(L, entries, i + 1);  // control
    lua_pushvalue(L, -2);
    lua_rawget(L, ticks);
    const bool current = lua_rawequal(L, -1, -2);
    lua_pop(L, 1);
    if (!current) {
      lua_pop(L, 2);
      continue;
    }
    if (raw_flag(L, -1, "removed")) {
      lua_pop(L, 1);
      lua_pushnil(L);
      lua_rawset(L, ticks);
      continue;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, ms);
    call_reported(L, 1);
  }
  lua_settop(L, ticks - 1);
}

host::ControlRecord creation_record(lua_State* L, int control) {
  host::ControlRecord record;
  record.type = raw_text(L, control, "type");
  record.id = id_of(L, control);
  if (raw(L, control, "parent") == LUA_TTABLE) record.parent = id_of(L, -1);
  lua_pop(L, 1);
  lua_pushnil(L);
  while (lua_next(L, control)) {
    if (lua_type(L, -2) != LUA_TSTRING) {
      lua_pop(L, 1);
      continue;
    }
    const std::string_view key = lua::to_view(L, -2);
    const int type = lua_type(L, -1);
    bool skip = key.starts_with("__") || type == LUA_TFUNCTION || type == LUA_TTHREAD ||
                type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA;
    for (auto field : kScriptFields) skip = skip || key == field;
    if (!skip) record.properties[std::string(key)] = ui::to_control_value(L, -1);
    lua_pop(L, 1);
  }
  // A control hidden by `set_visible` while it waited is created hidden.
  raw(L, control, "_visible");
  if (!lua_isnil(L, -1) && !lua_toboolean(L, -1)) record.properties["show"] = false;
  lua_pop(L, 1);
  return record;
}

void run_batch(lua_State* L, long long& count, double& batch_ms) {
  auto& ui = data(L);
  push_ref(L, ui.queue);
  const int queue = lua_gettop(L);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, queue));
  count = n;
  // Controls queued from here on wait in a fresh queue for the next tick.
  lua_newtable(L);
  lua_rawseti(L, LUA_REGISTRYINDEX, ui.queue);
  const std::int64_t start = now_ms(L);
  std::vector<host::ControlRecord> batch;
  batch.reserve(static_cast<size_t>(n));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, queue, i);
    if (!raw_flag(L, -1, "removed")) batch.push_back(creation_record(L, lua_gettop(L)));
    lua_pop(L, 1);
  }
  if (!batch.empty()) controls(L).create(std::move(batch));
  batch_ms = static_cast<double>(now_ms(L) - start);
  push_ref(L, ui.map);
  const int map = lua_gettop(L);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, queue, i);
    if (!raw_flag(L, -1, "removed")) {
      raw(L, -1, "id");
      lua_pushvalue(L, -2);
      lua_rawset(L, map);
    }
    lua_pop(L, 1);
  }
  lua_settop(L, queue - 1);
}

int on_ui_tick(lua_State* L) {
  lua_settop(L, 1);
  const std::int64_t start = now_ms(L);
  run_tick_callbacks(L, 1);
  long long count = 0;
  double batch_ms = 0;
  run_batch(L, count, batch_ms);
  const double ms = static_cast<double>(now_ms(L) - start);
  if (ms > kSlowMs) {
    char text[512];
    std::snprintf(text, sizeof text, "创建控件耗时过高, 控件个数[%lld], 总耗时[%.2fms]，创建耗时[%.2fms]",
                  count, ms, batch_ms);
    host::ScriptState::of(L).services().logger.print(text);
    log_line(L, host::Level::warn, text);
  }
  return 0;
}

// ---- hot reload ----------------------------------------------------------

int finish_reload(lua_State* L, int base) {
  data(L).index = 0;
  return finish_nothing(L, base);
}

// Before a reload: every child of the root goes, and numbering starts over.
int remove_main_children(lua_State* L) {
  lua_settop(L, 0);
  auto& ui = data(L);
  if (ui.root == LUA_NOREF) {
    lua_newtable(L);
  } else {
    push_ref(L, ui.root);
    raw(L, -1, "child");
    push_list_copy(L, -1);  // removal changes the list itself
  }
  return remove_all<finish_reload>(L, -1);
}

void register_reload_handler(lua_State* L) {
  if (lua_getglobal(L, "register_reload_event") != LUA_TFUNCTION) {
    lua_pop(L, 1);
    return;
  }
  lua_pushstring(L, "ui_remove_main_children");
  lua::push<remove_main_children>(L);
  lua_call(L, 2, 0);
}

// ---- ui_info and the module --------------------------------------------

int base_ui_info(lua_State* L) {
  auto& ui = data(L);
  lua_createtable(L, 0, 4);
  push_ref(L, ui.map);
  lua_setfield(L, -2, "ui_map");
  push_ref(L, ui.ticks);
  lua_setfield(L, -2, "tick_map");
  push_ref(L, ui.queue);
  lua_setfield(L, -2, "wait_to_create");
  lua_pushinteger(L, static_cast<lua_Integer>(ui.calls));
  lua_setfield(L, -2, "callback");
  return 1;
}

const luaL_Reg kUiFunctions[] = {
    {"create", lua::fn<ui_create>},
    {"view", lua::fn<ui_view>},
    {"watch", lua::fn<ui_watch>},
    {"set_array", lua::fn<ui_set_array>},
    {"flush", lua::fn<ui_flush>},
    {"template", lua::fn<ui_template>},
    {"register_ui_creates", lua::fn<ui_register_ui_creates>},
    {"deep_copy", lua::fn<ui_deep_copy>},
    {"add_wait_to_create_ctrl", lua::fn<ui_add_wait_to_create_ctrl>},
    {"emit_prop_changed", lua::fn<ui_emit_prop_changed>},
    {nullptr, nullptr},
};

int new_ref(lua_State* L) {
  lua_newtable(L);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void make_registries(lua_State* L) {
  auto& ui = data(L);
  if (ui.made) return;
  ui.made = true;
  ui.main = host::ScriptState::of(L).lua();
  ui.host = &controls(L);
  ui.host->listen(&ui);
  ui.map = new_ref(L);
  ui.id_map = new_ref(L);
  ui.queue = new_ref(L);
  ui.creates = new_ref(L);
  ui.callbacks = new_ref(L);
  ui.binds = new_ref(L);
  ui.lists = new_ref(L);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushstring(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  ui.ticks = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_createtable(L, static_cast<int>(kCommonProperties.size()), 0);
  for (size_t i = 0; i < kCommonProperties.size(); ++i) {
    lua_pushstring(L, kCommonProperties[i]);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  ui.common_keys = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);
  lua::set_functions(L, kControlOperations);
  lua_pushvalue(L, -1);
  ui.mt = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_createtable(L, 0, 2);
  lua_insert(L, -2);
  lua::push<control_index>(L, 1);
  lua_setfield(L, -2, "__index");
  lua::push<control_tostring>(L);
  lua_setfield(L, -2, "__tostring");
  ui.meta = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua::push<gui_index>(L);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  ui.gui = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);
  lua::set_functions(L, kUiFunctions);
  for (auto [field, ref] : {std::pair{"map", ui.map}, {"bind", ui.binds}, {"list", ui.lists},
                            {"gui", ui.gui}, {"mt", ui.mt}}) {
    push_ref(L, ref);
    lua_setfield(L, -2, field);
  }
  ui.ui = luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace

int open_ui(lua_State* L) {
  make_registries(L);
  lua_getglobal(L, "base");
  const int base = lua_gettop(L);
  push_ref(L, data(L).ui);
  const int ui = lua_gettop(L);
  if (lua_istable(L, base)) {
    lua_pushvalue(L, ui);
    lua_setfield(L, base, "ui");
    lua_pushcfunction(L, lua::fn<base_ui_info>);
    lua_setfield(L, base, "ui_info");
  }
  if (lua_getglobal(L, "game_events") == LUA_TTABLE) {
    lua_pushcfunction(L, lua::fn<on_ui_tick>);
    lua_setfield(L, -2, "on_ui_tick");
  }
  lua_pop(L, 1);
  register_reload_handler(L);
  host::ScriptState::of(L).services().logger.print(">>>>>>>>================== init base.ui");
  lua_settop(L, ui);
  return 1;
}

int open_ui_entry(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  state.load(L, module_names::ui_bind);
  state.load(L, module_names::ui_tree);
  push_ref(L, data(L).ui);
  return 1;
}

}  // namespace framework
