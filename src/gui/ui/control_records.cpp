#include "gui/ui/control_records.hpp"

#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "gui/bibind/bibind_binding.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/ui/ui_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::ui {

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
namespace {

// Takes the entry equal to `value` nearest the given end out of the list.
void take_out_from(lua_State* L, int list, int value, bool from_end) {
  list = lua_absindex(L, list);
  value = lua_absindex(L, value);
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, list));
  for (lua_Integer k = 0; k < n; ++k) {
    const lua_Integer i = from_end ? n - k : k + 1;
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

}  // namespace

void take_out(lua_State* L, int list, int value) { take_out_from(L, list, value, true); }

void take_out_first(lua_State* L, int list, int value) { take_out_from(L, list, value, false); }

void make_root(lua_State* L) {
  auto& ui = data(L);
  if (ui.root != 0) return;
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
  ui.root = keep(L);
}

// Adding `child` under `control` on the script side.
void attach(lua_State* L, int control, int child) {
  control = lua_absindex(L, control);
  child = lua_absindex(L, child);
  if (!lua_istable(L, child)) return;
  const auto& ui = data(L);
  const int top = lua_gettop(L);
  push_key(L, ui, Key::not_ui);
  const bool placeholder = lua_rawget(L, child) != LUA_TNIL;
  lua_settop(L, top);
  if (placeholder) return;
  push_key(L, ui, Key::parent);
  if (lua_rawget(L, child) == LUA_TTABLE && push_field(L, -1, Key::child) == LUA_TTABLE) {
    take_out(L, -1, child);
  }
  lua_settop(L, top);
  if (push_field(L, control, Key::child) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_field(L, control, Key::child);
  }
  append(L, -1, child);
  lua_pop(L, 1);
  push_key(L, ui, Key::parent);
  lua_pushvalue(L, control);
  lua_rawset(L, child);
}

namespace {

// view: the record at `record` becomes a waiting control under the root.
// `name` and `id`: the stack indices of the record's name and id, or 0 to
// read them from it; `fresh` for a record just made.
void view(lua_State* L, int record, int name, int id, bool fresh) {
  record = lua_absindex(L, record);
  make_root(L);
  auto& ui = data(L);
  ++ui.index;
  if (id == 0) {
    push_field(L, record, Key::id);
  } else {
    lua_pushvalue(L, id);
  }
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    // "ui-<number>-<name>"
    char text[64] = "ui-";
    char* end = std::to_chars(text + 3, text + 40, ui.index).ptr;
    *end++ = '-';
    const int type = name == 0 ? push_field(L, record, Key::name) : lua_type(L, name);
    const int at = name == 0 ? lua_gettop(L) : name;
    if (type == LUA_TNIL) {
      std::memcpy(end, "nil", 3);  // as tostring gives it
      lua_pushlstring(L, text, static_cast<size_t>(end + 3 - text));
    } else {
      std::string made(text, end);
      made += type == LUA_TSTRING ? std::string(lua::to_view(L, at)) : lua::to_text(L, at);
      lua::push(L, made);
    }
    if (name == 0) lua_remove(L, -2);
    push_key(L, ui, Key::id);
    lua_pushvalue(L, -2);
    lua_rawset(L, record);
  }
  id = lua_gettop(L);
  push_key(L, ui, Key::child);
  lua_newtable(L);
  lua_rawset(L, record);
  // The held tables, read from their anchors' table at once.
  ui.anchors.push_table(L);
  const int held = lua_gettop(L);
  lua_rawgeti(L, held, ui.meta);
  lua_setmetatable(L, record);
  lua_rawgeti(L, held, ui.root);
  const int root = lua_gettop(L);
  if (fresh && push_field(L, root, Key::child) == LUA_TTABLE) {
    // A new record is in no list and is no placeholder: it only joins.
    append(L, -1, record);
    push_key(L, ui, Key::parent);
    lua_pushvalue(L, root);
    lua_rawset(L, record);
  } else {
    attach(L, root, record);
  }
  lua_settop(L, root - 1);
  // ui_id_map and the queue
  lua_rawgeti(L, held, ui.id_map);
  lua_pushvalue(L, id);
  lua_pushvalue(L, record);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  lua_rawgeti(L, held, ui.queue);
  append(L, -1, record);
  lua_settop(L, id - 1);
}

}  // namespace

void make_view(lua_State* L, int record) { view(L, record, 0, 0, false); }

void make_new_view(lua_State* L, int record, int name, int id) {
  view(L, record, lua_absindex(L, name), lua_absindex(L, id), true);
}

void construct(lua_State* L, int record, const char* type) {
  record = lua_absindex(L, record);
  push_ref(L, data(L).ui);
  if (lua_getfield(L, -1, type) == LUA_TNIL) lua::raise(L, "ui." + std::string(type) + " is missing");
  lua_remove(L, -2);
  lua_pushvalue(L, record);
  lua_call(L, 1, 0);
}

// ---- the prop-changed notice -------------------------------------------

// The two-way binds of the property first, then the control's own hook.
void emit_prop_changed(lua_State* L, int control, int property, int value) {
  control = lua_absindex(L, control);
  property = lua_absindex(L, property);
  value = lua_absindex(L, value);
  bibind::dispatch(L, control, property, value);
  control_util::on_prop_changed(L, control, property, value);
}

}  // namespace framework::ui
