#include "gui/ui/ui_state.hpp"

#include "gui/ui/control_values.hpp"
#include "lua/stack.hpp"

namespace framework::ui {

UiData& data(lua_State* L) { return host::ScriptState::of(L).data<UiData>(); }
host::ControlHost& controls(lua_State* L) { return host::ScriptState::of(L).controls(); }

void push_ref(lua_State* L, int slot) { data(L).anchors.push(L, slot); }

int keep(lua_State* L) {
  const int slot = data(L).anchors.hold(L, -1);
  lua_pop(L, 1);
  return slot;
}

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
  // A function inside a record comes as a relative index (-1), which the
  // registry pushed below would shift.
  index = lua_absindex(L, index);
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

}  // namespace framework::ui
