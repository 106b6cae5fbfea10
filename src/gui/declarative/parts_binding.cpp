// The placeholder part types of declarative components: slots and arrays.
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/declarative/declarative.hpp"
#include "gui/ui/deep_copy.hpp"
#include "gui/ui/ui_binding.hpp"
#include "gui/ui/ui_tree.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::declarative {

namespace {

const char kSlotConstructor = 0;
const char kArrayConstructor = 0;

// Registers the record at `record` as a part of the owner of parts made
// under `parent`, when the template carries a part node. Pushes the owner.
void register_with_owner(lua_State* L, int record, int tmpl, int parent) {
  record = lua_absindex(L, record);
  tmpl = lua_absindex(L, tmpl);
  push_part_owner(L, parent);
  const int owner = lua_gettop(L);
  if (lua_istable(L, owner) && lua_istable(L, tmpl) && push_raw(L, tmpl, "__component_node") == LUA_TTABLE) {
    ui::deep_copy(L, -1);
    control_util::register_part(L, record, owner, -1);
    lua_pop(L, 1);
  }
  lua_settop(L, owner);
}

int slot_remove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  control_util::unregister_part(L, 1);
  return 0;
}

int array_remove(lua_State*) { return 0; }

// Array `set` and `get`, callable as methods or plain functions. Upvalues:
// the array record, its template, the bind store it was made with.
int array_count_arg(lua_State* L) {
  if (lua_gettop(L) >= 1 && lua_rawequal(L, 1, lua_upvalueindex(1))) return 2;
  return 1;
}

int array_get(lua_State* L) {
  push_raw(L, lua_upvalueindex(1), "elems");
  lua_pushinteger(L, lua_istable(L, -1) ? static_cast<lua_Integer>(lua_rawlen(L, -1)) : 0);
  return 1;
}

int array_set(lua_State* L) {
  const int arg = array_count_arg(L);
  if (lua_type(L, arg) != LUA_TNUMBER) return 0;
  const lua_Integer count = lua::check_whole(L, lua_tonumber(L, arg), 0, ui::kMaxRows, "array part: set count");
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(1));
  const int array = 1;
  push_raw(L, array, "elems");
  const int rows = 2;
  if (!lua_istable(L, rows)) return 0;
  push_raw(L, array, "parent");
  const int parent = 3;
  const int tmpl = lua_upvalueindex(2);
  const int store = lua_upvalueindex(3);
  auto n = static_cast<lua_Integer>(lua_rawlen(L, rows));
  if (count == n) return 0;
  while (n < count) {
    lua_newtable(L);
    const int row = lua_gettop(L);
    for (lua_Integer i = 1; lua_rawgeti(L, tmpl, i) != LUA_TNIL; ++i) {
      const int child = lua_gettop(L);
      create(L, child, 0, lua_isnil(L, store) ? 0 : store, 0);
      control_util::push_final_ext(L, -2);
      const int made = lua_gettop(L);
      if (lua_istable(L, parent)) control_util::move_to_new_parent(L, made, parent);
      lua_rawseti(L, row, static_cast<lua_Integer>(lua_rawlen(L, row)) + 1);
      lua_settop(L, row);
    }
    lua_settop(L, row);
    lua_rawseti(L, rows, ++n);
  }
  while (n > count && n > 0) {
    lua_rawgeti(L, rows, n);
    const int row = lua_gettop(L);
    if (lua_istable(L, row)) {
      for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, row)); ++i) {
        lua_rawgeti(L, row, i);
        control_util::destroy_ctrl(L, -1);
        lua_pop(L, 1);
      }
    }
    lua_settop(L, parent);
    lua_pushnil(L);
    lua_rawseti(L, rows, n--);
  }
  return 0;
}

}  // namespace

// create_slot(template, bind store, parent) -> slot, nil, true
int create_slot(lua_State* L) {
  lua_settop(L, 3);
  lua_createtable(L, 0, 4);
  const int slot = 4;
  lua_pushliteral(L, "slot");
  set_raw(L, slot, "__type");
  lua_pushboolean(L, 1);
  set_raw(L, slot, "__not_ui");
  lua_pushvalue(L, 3);
  set_raw(L, slot, "parent");
  lua::push<slot_remove>(L);
  set_raw(L, slot, "remove");
  register_with_owner(L, slot, 1, 3);
  lua_settop(L, slot);
  lua_pushnil(L);
  lua_pushboolean(L, 1);
  return 3;
}

// create_array(template, bind store, parent) -> array, nil, true
int create_array(lua_State* L) {
  lua_settop(L, 3);
  push_part_owner(L, 3);
  if (!lua_istable(L, 4)) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushboolean(L, 1);
    return 3;
  }
  lua_createtable(L, 0, 7);
  const int array = 5;
  lua_pushliteral(L, "array");
  set_raw(L, array, "__type");
  lua_pushboolean(L, 1);
  set_raw(L, array, "__not_ui");
  lua_pushvalue(L, 3);
  set_raw(L, array, "parent");
  lua_newtable(L);
  set_raw(L, array, "elems");
  lua::push<array_remove>(L);
  set_raw(L, array, "remove");
  for (auto [name, fn] : {std::pair{"set", &lua::entry<array_set>}, {"get", &lua::entry<array_get>}}) {
    lua_pushvalue(L, array);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, fn, 3);
    set_raw(L, array, name);
  }
  register_with_owner(L, array, 1, 3);
  lua_settop(L, array);
  push_raw(L, array, "set");
  lua_getfield(L, 1, "default");
  lua_call(L, 1, 0);
  lua_pushnil(L);
  lua_pushboolean(L, 1);
  return 3;
}

void push_part_constructor(lua_State* L, const char* type) {
  const bool slot = std::string_view(type) == "__SLOT__";
  const char* key = slot ? &kSlotConstructor : &kArrayConstructor;
  if (push_kept(L, key)) return;
  lua::push<ui::register_type>(L);
  lua_pushcfunction(L, slot ? lua::fn<create_slot> : lua::fn<create_array>);
  lua_pushstring(L, type);
  lua_call(L, 2, 1);
  keep(L, key);
}

}  // namespace framework::declarative
