#include "gui/ui/ui_binding.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/guard/guarded_table.hpp"
#include "framework/module_names.hpp"
#include "framework/reload/hot_reload_binding.hpp"
#include "framework/support/logging.hpp"
#include "framework/table_writer/table_writer.hpp"
#include "framework/ui_access.hpp"
#include "gui/component/component_binding.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/event/event_binding.hpp"
#include "gui/ui/control_records.hpp"
#include "gui/ui/control_values.hpp"
#include "gui/ui/deep_copy.hpp"
#include "gui/ui/gui_proxy.hpp"
#include "gui/ui/ui_state.hpp"
#include "gui/ui/ui_tree.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

using namespace ui;

// Fields of a control record that stay on the script side.
constexpr std::array<Key, 10> kScriptFields = {Key::type,  Key::id,     Key::parent, Key::child,
                                               Key::removed, Key::on_remove, Key::flush, Key::event,
                                               Key::array, Key::visible};

// ---- control records ----------------------------------------------------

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
  push_raw(L, 1, "id");
  lua_pushvalue(L, 1);
  lua_rawset(L, -3);
  push_ref(L, ui.queue);
  append(L, -1, 1);
  return 0;
}

int ui_emit_prop_changed(lua_State* L) {
  emit_prop_changed(L, 1, 2, 3);
  return 0;
}

int ui_deep_copy(lua_State* L) {
  lua_settop(L, 1);
  deep_copy(L, 1);
  return 1;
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
  return remove_list(L, 3);
}

// ---- the control operations ---------------------------------------------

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
    table_text::append_quoted(out, lua::to_text(L, -1));
    out += '|';
    lua_getfield(L, control, "name");
    table_text::append_quoted(out, lua::to_text(L, -1));
    out += '}';
    lua_settop(L, control);
    push_raw(L, control, "parent");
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

int control_add_child(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  if (raw_flag(L, 1, "removed") || push_raw(L, 1, "array") != LUA_TNIL) {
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
  push_raw(L, 1, "id");
  lua_call(L, 1, LUA_MULTRET);
  return lua_gettop(L) - 2;
}

int control_set_visible(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const bool flag = lua_toboolean(L, 2);
  push_raw(L, 1, "_visible");
  const bool current = lua_isnil(L, -1) || lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (current == flag) return 0;
  lua_pushboolean(L, flag);
  set_raw(L, 1, "_visible");
  push_raw(L, 1, "show");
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
  lua_pushnil(L);
  if (lua_next(L, ticks) == 0) {  // none: the usual frame
    lua_settop(L, ticks - 1);
    return;
  }
  lua_settop(L, ticks);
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
    guarded_call(L, 1);
  }
  lua_settop(L, ticks - 1);
}

void place_script_fields(UiData& ui) {
  for (size_t i = 0; i < kScriptFields.size(); ++i) {
    ui.script_fields.add(ui.key_texts[static_cast<size_t>(kScriptFields[i])], static_cast<std::uint8_t>(i + 1));
  }
}

// Whether the record field under the string key at `key` stays on the
// script side: the held keys are the texts Lua holds, so their address
// tells.
bool script_field(const UiData& ui, const char* key) { return ui.script_fields.find(key) != 0; }

// The parent whose id the batch read last: siblings mostly follow one
// another, and no script runs while the batch is read, so its id holds.
struct LastParent {
  const void* table = nullptr;
  std::string id;
};

// What the walk of a record saw of the fields the rest of the tick reads:
// a table of subscriptions, a list of on-created tasks.
struct Seen {
  bool subscriptions = false;
  bool tasks = false;
};

// The held keys the batch reads on every control, pushed once: their
// stack indices.
struct BatchKeys {
  int removed, id, type, parent, visible;
};

BatchKeys push_batch_keys(lua_State* L, const UiData& ui) {
  const int first = lua_gettop(L) + 1;
  for (const Key key : {Key::removed, Key::id, Key::type, Key::parent, Key::visible}) push_key(L, ui, key);
  return {first, first + 1, first + 2, first + 3, first + 4};
}

// Fills the emptied `record` from the control at `control`. False when an
// id's `__tostring` ran: a script may have changed any record.
bool fill_record(lua_State* L, const UiData& ui, const BatchKeys& keys, int control, LastParent& last,
                 host::ControlRecord& record, Seen& seen) {
  bool plain = true;
  lua_pushvalue(L, keys.type);
  if (lua_rawget(L, control) == LUA_TSTRING) record.type = lua::to_view(L, -1);
  lua_pop(L, 1);
  // An id that is neither text nor nil may run its `__tostring`, which may
  // change any record: the parent read last is forgotten.
  if (!read_id(L, control, keys.id, record.id)) plain = false;
  lua_pushvalue(L, keys.parent);
  if (lua_rawget(L, control) == LUA_TTABLE) {
    const void* parent = lua_topointer(L, -1);
    if (parent != last.table || !plain) {
      last.table = parent;
      if (!read_id(L, lua_gettop(L), keys.id, last.id)) plain = false;
    }
    record.parent = last.id;
  }
  lua_pop(L, 1);
  if (!plain) last.table = nullptr;
  record.properties.reserve(8);
  const char* const tasks_key = ui.key_texts[static_cast<size_t>(Key::on_created)];
  const char* const subscriptions_key = ui.key_texts[static_cast<size_t>(Key::event_subscribe)];
  lua_pushnil(L);
  while (lua_next(L, control)) {
    const int type = lua_type(L, -1);
    if (lua_type(L, -2) != LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTHREAD ||
        type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA) {
      lua_pop(L, 1);
      continue;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, -2, &length);
    if (type == LUA_TTABLE) {
      if (text == tasks_key) seen.tasks = true;
      if (text == subscriptions_key) seen.subscriptions = true;
    }
    // "__" names stay on the script side.
    if (!(text[0] == '_' && text[1] == '_') && !script_field(ui, text)) {
      // The plain values without the walk of a record.
      record.properties.add(std::string_view(text, length),
                            ui::is_plain(type) ? ui::plain_control_value(L, -1, type) : ui::to_control_value(L, -1));
    }
    lua_pop(L, 1);
  }
  // A control hidden by `set_visible` while it waited is created hidden.
  lua_pushvalue(L, keys.visible);
  if (lua_rawget(L, control) != LUA_TNIL && !lua_toboolean(L, -1)) record.properties["show"] = false;
  lua_pop(L, 1);
  return plain;
}

void run_batch(lua_State* L, long long& count, double& batch_ms) {
  auto& ui = data(L);
  push_ref(L, ui.queue);
  const int queue = lua_gettop(L);
  // A script reaches the queue (`ui_info().wait_to_create`), so its length
  // is only a bound: the walk ends at the first gap, and what is made room
  // for is capped.
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, queue));
  constexpr lua_Integer kRoomMost = lua_Integer{1} << 16;
  const auto room = static_cast<int>(std::min(n, kRoomMost));
  count = 0;
  if (n == 0) {  // nothing waits: the usual frame
    lua_settop(L, queue - 1);
    return;
  }
  // Controls queued from here on wait in a fresh queue for the next tick.
  lua_newtable(L);
  ui.anchors.replace(L, ui.queue, -1);
  lua_pop(L, 1);
  const std::int64_t start = now_ms(L);
  // The controls still waiting, in queue order: nothing runs a script
  // until the host made them, so the list holds until then.
  lua_createtable(L, room, 0);
  const int live = lua_gettop(L);
  const BatchKeys keys = push_batch_keys(L, ui);
  lua_Integer made = 0;
  // The kept records, taken for this batch (a tick run while the batch is
  // read, from a `__tostring`, makes its own), with room for the queue.
  std::vector<host::ControlRecord> batch = std::move(ui.batch);
  batch.reserve(static_cast<size_t>(room));
  size_t used = 0;
  LastParent last;
  // Which controls hold subscriptions, and the first that holds on-created
  // tasks, as the walks saw them: each while no script ran yet (else every
  // control is looked at).
  bool plain = true;
  std::vector<lua_Integer> subscribers;
  lua_Integer first_tasks = 0;
  for (lua_Integer i = 1; i <= n; ++i) {
    const int type = lua_rawgeti(L, queue, i);
    if (type == LUA_TNIL) {
      lua_pop(L, 1);
      break;
    }
    count = i;
    if (type != LUA_TTABLE) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushvalue(L, keys.removed);
    const bool removed = lua_rawget(L, -2) != LUA_TNIL && lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (!removed) {
      if (used == batch.size()) batch.emplace_back();
      Seen seen;
      if (!fill_record(L, ui, keys, lua_gettop(L), last, batch[used++], seen)) plain = false;
      lua_rawseti(L, live, ++made);
      if (seen.subscriptions) subscribers.push_back(made);
      if (seen.tasks && first_tasks == 0) first_tasks = made;
    } else {
      lua_pop(L, 1);
    }
  }
  if (used > 0) controls(L).create(std::span<host::ControlRecord>(batch.data(), used));
  // Emptied before any script runs: the values go, the storage stays.
  for (size_t i = 0; i < used; ++i) {
    batch[i].type.clear();
    batch[i].id.clear();
    batch[i].parent.clear();
    batch[i].properties.clear();
  }
  // A page of thousands of controls keeps no more than an ordinary batch.
  constexpr size_t kKeptRecords = 512;
  if (batch.capacity() > kKeptRecords) {  // also the room a long queue of few controls asked for
    batch.resize(std::min(batch.size(), kKeptRecords));
    batch.shrink_to_fit();
  }
  if (ui.batch.empty()) ui.batch = std::move(batch);
  batch_ms = static_cast<double>(now_ms(L) - start);
  push_ref(L, ui.map);
  const int map = lua_gettop(L);
  // Neither the map nor the host's subscribe runs a script.
  size_t next_subscriber = 0;
  for (lua_Integer i = 1; i <= made; ++i) {
    lua_rawgeti(L, live, i);
    lua_pushvalue(L, keys.id);
    lua_rawget(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, map);
    const bool seen = next_subscriber < subscribers.size() && subscribers[next_subscriber] == i;
    if (seen) ++next_subscriber;
    if (seen || !plain) events::subscribe_now(L, -1);
    lua_pop(L, 1);
  }
  // Once the whole batch is known to the host, its on-created tasks run
  // (they may remove controls further on in the batch, or give them tasks).
  for (lua_Integer i = plain ? first_tasks : 1; i >= 1 && i <= made; ++i) {
    lua_rawgeti(L, live, i);
    lua_pushvalue(L, keys.removed);
    const bool removed = lua_rawget(L, -2) != LUA_TNIL && lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (!removed) control_util::emit_on_created(L, -1);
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
    print_line(L, text);
    log_line(L, host::Level::warn, text);
  }
  return 0;
}

// ---- hot reload ----------------------------------------------------------

void register_reload_handler(lua_State* L) {
  lua::push<remove_main_children>(L);
  framework::on_reload(L, "ui_remove_main_children", framework::HotReload::Kind::start);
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
    {"template", lua::fn<ui::register_type>},
    {"component", lua::fn<components::ui_component>},
    {"register_ui_creates", lua::fn<ui_register_ui_creates>},
    {"deep_copy", lua::fn<ui_deep_copy>},
    {"add_wait_to_create_ctrl", lua::fn<ui_add_wait_to_create_ctrl>},
    {"emit_prop_changed", lua::fn<ui_emit_prop_changed>},
    {nullptr, nullptr},
};

int new_ref(lua_State* L) {
  lua_newtable(L);
  return keep(L);
}

void make_registries(lua_State* L) {
  auto& ui = data(L);
  if (ui.made) return;
  ui.made = true;
  push_key(L, Key::id);  // makes the held keys
  lua_pop(L, 1);
  place_script_fields(ui);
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
  ui.ticks = keep(L);
  lua_createtable(L, static_cast<int>(kCommonProperties.size()), 0);
  for (size_t i = 0; i < kCommonProperties.size(); ++i) {
    lua_pushstring(L, kCommonProperties[i]);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  ui.common_keys = keep(L);
  lua_createtable(L, 0, static_cast<int>(kCommonProperties.size()));
  for (size_t i = 0; i < kCommonProperties.size(); ++i) {
    lua_pushinteger(L, static_cast<lua_Integer>(i + 1));
    lua_setfield(L, -2, kCommonProperties[i]);
  }
  ui.common_index = keep(L);

  lua_newtable(L);
  lua::set_functions(L, kControlOperations);
  lua_pushvalue(L, -1);
  ui.mt = keep(L);
  // The records' metatable is a prototype object (its own fallback), so a
  // prototype can be pushed in front of a record's chain; what it lacks
  // comes from the control operations.
  lua_createtable(L, 0, 2);
  lua_insert(L, -2);
  lua_createtable(L, 0, 1);
  lua_insert(L, -2);
  lua::push<control_index>(L, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  lua::push<control_tostring>(L);
  lua_setfield(L, -2, "__tostring");
  ui.meta = keep(L);

  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua::push<gui_index>(L);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  ui.gui = keep(L);

  lua_newtable(L);
  lua::set_functions(L, kUiFunctions);
  for (auto [field, ref] : {std::pair{"map", ui.map}, {"bind", ui.binds}, {"list", ui.lists},
                            {"gui", ui.gui}, {"mt", ui.mt}}) {
    push_ref(L, ref);
    lua_setfield(L, -2, field);
  }
  ui.ui = keep(L);
}

}  // namespace

namespace ui {

namespace {

// Enters the create function at 1 under the type name at 2 in the type
// registry (the registry on top, popped) and returns the type's constructor.
int enter_type(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua::push<constructor>(L, 1);
  return 1;
}

}  // namespace

// template(create function, type name) -> constructor. A second
// registration of a name is refused: the error is logged, the type keeps
// its create function and nothing is returned.
int register_type(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  luaL_checktype(L, 2, LUA_TSTRING);
  lua_settop(L, 2);
  push_ref(L, data(L).creates);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) != LUA_TNIL) {
    log_line(L, host::Level::error, "repeat register ui:" + std::string(lua::to_view(L, 2)));
    return 0;
  }
  lua_pop(L, 1);
  return enter_type(L);
}

int reregister_type(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  luaL_checktype(L, 2, LUA_TSTRING);
  lua_settop(L, 2);
  push_ref(L, data(L).creates);
  return enter_type(L);
}

}  // namespace ui

int open_ui(lua_State* L) {
  make_registries(L);
  host::ScriptState::of(L).data<UiAccess>().set_property = &ui::host_set;
  host::ScriptState::of(L).load(L, module_names::ui_image_cache);
  push_ref(L, data(L).ui);
  host::ScriptState::of(L).load_module(L, module_names::ui_auto_scale);
  lua_setfield(L, -2, "auto_scale");
  lua_pop(L, 1);
  push_base(L);
  const int base = lua_gettop(L);
  push_ref(L, data(L).ui);
  const int ui = lua_gettop(L);
  lua_pushvalue(L, ui);
  lua_setfield(L, base, "ui");
  lua_pushcfunction(L, lua::fn<base_ui_info>);
  lua_setfield(L, base, "ui_info");
  push_game_events(L);
  lua_pushcfunction(L, lua::fn<on_ui_tick>);
  lua_setfield(L, -2, "on_ui_tick");
  lua_pop(L, 1);
  register_reload_handler(L);
  print_line(L, ">>>>>>>>================== init base.ui");
  lua_settop(L, ui);
  return 1;
}

int open_ui_entry(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  state.load(L, module_names::ui_bind);
  state.load(L, module_names::ui_tree);
  state.load(L, module_names::ui_event);
  state.load(L, module_names::ui_brush);
  state.load(L, module_names::control_init);
  state.load(L, module_names::ui_hook);  // last: `create` becomes the hooked one
  push_ref(L, data(L).ui);
  return 1;
}

}  // namespace framework
