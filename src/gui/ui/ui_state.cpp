/*
 * Gives the control tree raw access to control records and tells whether a record is the control
 * now registered under its id. The Lua values it needs hang off the per-state `UiData`: tables sit
 * in its anchors and are reached by slot, while field names are registry references made on first
 * use. The field helpers push such a name and look it up raw, so a record's metatable plays no
 * part. The created check takes two steps: `push_created_check` lays out the values that
 * `push_created_id` then reads by index.
 */
#include "gui/ui/ui_state.hpp"

#include "gui/ui/control_values.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::ui {

host::ControlHost& controls(lua_State* L) { return host::ScriptState::of(L).controls(); }

void push_ref(lua_State* L, int slot) { data(L).anchors.push(L, slot); }

int keep(lua_State* L) {
  const int slot = data(L).anchors.hold(L, -1);
  lua_pop(L, 1);
  return slot;
}

namespace {

UiData& keyed_data(lua_State* L) {
  auto& ui = data(L);
  // The first reference doubles as the "made" mark: it is 0 until the loop below has run, and
  // `luaL_ref` gives no 0 for a string.
  if (ui.keys[0] != 0) return ui;
  for (size_t i = 0; i < kKeyTexts.size(); ++i) {
    lua_pushstring(L, kKeyTexts[i]);
    // The pointer outlives the pop because the reference taken next keeps the string from being
    // collected.
    ui.key_texts[i] = lua_tostring(L, -1);
    ui.keys[i] = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  return ui;
}

void check_record(lua_State* L, int record, Key key) {
  if (lua_type(L, record) != LUA_TTABLE) record_expected(L, record, key);
}

}  // namespace

void record_expected(lua_State* L, int record, Key key) {
  lua::raise(L, std::string("a record was expected for its field '") + kKeyTexts[static_cast<size_t>(key)] +
                    "', not " + luaL_typename(L, record));
}

void push_key(lua_State* L, Key key) { push_key(L, keyed_data(L), key); }

void TextPositions::add(const char* text, std::uint8_t position) {
  // A text past the limit is dropped silently. With at most 96 of 256 slots filled, a probe here
  // or in `find` meets an empty slot and ends.
  if (text == nullptr || count_ == kMost) return;
  size_t i = slot_of(text);
  while (texts_[i] != nullptr && texts_[i] != text) i = (i + 1) % kSlots;
  // A text added again only gets its new position and is not counted twice.
  if (texts_[i] == nullptr) ++count_;
  texts_[i] = text;
  positions_[i] = position;
}

bool field_flag(lua_State* L, int record, Key key) {
  push_field(L, record, key);
  const bool set = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return set;
}

void set_field(lua_State* L, int record, Key key) {
  // Resolved before the key is pushed, which would shift a relative index.
  record = lua_absindex(L, record);
  check_record(L, record, key);
  push_key(L, key);
  lua_insert(L, -2);
  lua_rawset(L, record);
}

std::string raw_text(lua_State* L, int index, const char* key) {
  push_raw(L, index, key);
  std::string text = lua_type(L, -1) == LUA_TSTRING ? std::string(lua::to_view(L, -1)) : std::string();
  lua_pop(L, 1);
  return text;
}

namespace {

// The id pushed on top, of Lua type `type`, into `id`; popped.
bool take_id(lua_State* L, int type, std::string& id) {
  bool plain = true;
  if (type == LUA_TSTRING) {
    id = lua::to_view(L, -1);
  } else if (type == LUA_TNIL) {
    id.clear();
  } else {
    id = lua::to_text(L, -1);
    plain = false;
  }
  lua_pop(L, 1);
  return plain;
}

}  // namespace

// The text form of a control's id, as the host knows it.
bool read_id(lua_State* L, int control, std::string& id) { return take_id(L, push_field(L, control, Key::id), id); }

bool read_id(lua_State* L, int control, int key, std::string& id) {
  lua_pushvalue(L, key);
  return take_id(L, lua_rawget(L, control), id);
}

std::string id_of(lua_State* L, int control) {
  std::string id;
  read_id(L, control, id);
  return id;
}

std::int64_t now_ms(lua_State* L) { return host::ScriptState::of(L).services().clock.system_ms(); }

host::Callback keep_callback(lua_State* L, int index) {
  // A function inside a record comes as a relative index (-1), which the
  // registry pushed below would shift.
  index = lua_absindex(L, index);
  auto& ui = data(L);
  // Handles count up from 1, so a released one is not given out again.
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

CreatedCheck push_created_check(lua_State* L) {
  push_key(L, Key::removed);
  push_key(L, Key::id);
  push_ref(L, data(L).map);
  const int map = lua_gettop(L);
  // With 5 values on the stack at entry, these are 6, 7 and 8.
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
  // The lookup consumes its key, so a copy is used and the id stays below for the caller.
  lua_pushvalue(L, -1);
  lua_rawget(L, check.map);
  // Presence is not enough: a later control may hold the same id. A nil id finds nil and fails
  // here too.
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
    // The text replaces the id, leaving one value, and the view holds only while that value stays
    // on the stack.
    lua_replace(L, -2);
    id = lua::to_view(L, -1);
  }
  return true;
}

bool is_created(lua_State* L, int control) {
  // Three values are pushed before `control` is next used, so a relative index must be resolved
  // here.
  control = lua_absindex(L, control);
  const int top = lua_gettop(L);
  std::string_view id;
  const bool created = push_created_id(L, control, push_created_check(L), id);
  lua_settop(L, top);
  return created;
}

}  // namespace framework::ui
