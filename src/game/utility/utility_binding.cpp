/*
 * Fills `base` with helpers that scripts call on plain values and game objects, their results
 * going back over the Lua stack. Unit names come from a reverse map, built from the unit data at
 * the first lookup and kept in the script state until open_utility runs again and drops it. The
 * removal sets made by `gc` share one metatable, which carries the `<<` operator and `flush`.
 * open_utility also puts the table writer module into `base` and replaces `io.load` by a function
 * that raises.
 */
#include "game/utility/utility_binding.hpp"

#include <string>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "game/lni_loader/lni_loader_binding.hpp"
#include "game/table/table_binding.hpp"
#include "game/utility/text_helpers.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

constexpr const char* kRemovalSet = "base.gc";

int utf8_sub(lua_State* L) {
  const std::string_view text = lua::check_view(L, 1);
  const lua_Integer i = luaL_checkinteger(L, 2);
  const lua_Integer j = luaL_checkinteger(L, 3);
  const auto part = utility::utf8_sub(text, i, j);
  if (!part) lua::raise(L, "utf8_sub: the text is not valid UTF-8");
  lua::push(L, *part);
  return 1;
}

// Gives the value back when it already has the wanted kind, else that kind's default; nothing is
// converted. The text "12" asked for as `float` gives 0.0, and 3.0 asked for as `int` gives 0,
// since it is not of Lua's integer subtype. An unknown kind gives nil, as does a `handle` that is
// neither a table nor userdata.
int to_type(lua_State* L) {
  lua_settop(L, 2);
  const std::string_view expect = lua_type(L, 2) == LUA_TSTRING ? lua::to_view(L, 2) : "";
  const int type = lua_type(L, 1);
  if (expect == "float") {
    if (type != LUA_TNUMBER) lua_pushnumber(L, 0.0);
    else lua_pushvalue(L, 1);
  } else if (expect == "int") {
    if (lua_isinteger(L, 1)) lua_pushvalue(L, 1);
    else lua_pushinteger(L, 0);
  } else if (expect == "bool") {
    if (type == LUA_TBOOLEAN) lua_pushvalue(L, 1);
    else lua_pushboolean(L, 0);
  } else if (expect == "string") {
    if (type == LUA_TSTRING) lua_pushvalue(L, 1);
    else lua_pushliteral(L, "");
  } else if (expect == "handle" && (type == LUA_TTABLE || type == LUA_TUSERDATA ||
                                    type == LUA_TLIGHTUSERDATA)) {
    lua_pushvalue(L, 1);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

const char kUnitNamesKey = 0;  // unit type id -> unit name, made on first use

// Pushes the reverse map of the unit data's type ids, made on first use.
void push_unit_names(lua_State* L) {
  if (framework::push_kept(L, &kUnitNamesKey)) {
    // open_utility keeps nil under this key to drop the map, so a kept value counts only when it
    // is a table; otherwise the map is built again.
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
  }
  lua_newtable(L);
  const int names = lua_gettop(L);
  if (push_data_table(L, "unit") && lua_type(L, -1) == LUA_TTABLE) {
    const int units = lua_gettop(L);
    std::vector<std::string> missing;
    lua_pushnil(L);
    while (lua_next(L, units) != 0) {
      if (lua_type(L, -1) == LUA_TTABLE) {
        lua_getfield(L, -1, "UnitTypeID");
        if (lua_isnil(L, -1)) {
          missing.push_back(lua::to_text(L, -3));
        } else {
          // Sets names[type id] = unit name. The rawset pops both copies, so a nil takes their
          // place and the pop below fits this branch as well as the one without an id. When two
          // units share an id, the one visited last wins.
          lua_pushvalue(L, -3);
          lua_rawset(L, names);
          lua_pushnil(L);
        }
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
    }
    for (const auto& name : missing) {
      framework::log_line(L, host::Level::alert, "没找到 type id " + name);
    }
  }
  // Without a unit table the map is kept empty all the same, and lookups then give nil until
  // open_utility runs again.
  lua_settop(L, names);
  framework::keep(L, &kUnitNamesKey);
}

// get_unit_name(type_id)
int get_unit_name(lua_State* L) {
  lua_settop(L, 1);
  push_unit_name(L, 1);
  return 1;
}

int image_path(lua_State* L) {
  if (!lua_toboolean(L, 1)) {
    lua_pushliteral(L, "");
    return 1;
  }
  lua::push(L, utility::image_path(lua::check_view(L, 1)));
  return 1;
}

// The read-through view of a skill's owner: reading a name gives the
// owner's get(name). Upvalue 1: the owner.
int owner_view_index(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_getfield(L, -1, "get");
  lua_insert(L, -2);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

// load_string(str, skill)
int load_string(lua_State* L) {
  luaL_checkstring(L, 1);
  lua_settop(L, 2);
  lua_getfield(L, 2, "get_owner");
  lua_pushvalue(L, 2);
  lua_call(L, 1, 1);
  const int owner = lua_gettop(L);
  // Nothing is ever stored in the view, so each name the text refers to reaches owner_view_index
  // and is asked of the owner at that moment.
  lua_newtable(L);  // the view
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, owner);
  lua::push<owner_view_index>(L, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  const int view = lua_gettop(L);
  lua_pushcfunction(L, lua::fn<lni_loader::format>);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, view);
  lua_pushvalue(L, 2);
  lua_pushnil(L);
  lua_call(L, 4, 1);
  return 1;
}

// `get_xy` gives two values and the top one is returned. For 3 and 7, `get_x` pops the 7 and
// returns 3, while `get_y` leaves both and returns 7.
int xy(lua_State* L, int which) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "get_xy");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 2);
  if (which == 1) lua_pop(L, 1);
  return 1;
}

int get_x(lua_State* L) { return xy(L, 1); }
int get_y(lua_State* L) { return xy(L, 2); }

int remove_object(lua_State* L) {
  lua_settop(L, 1);
  if (!lua_toboolean(L, 1)) return 0;
  lua_getfield(L, 1, "remove");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  return 0;
}

// Tests for nil alone, so a first argument of false is kept and not replaced.
int default_value(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, lua_isnil(L, 1) ? 2 : 1);
  return 1;
}

// set << obj
int removal_add(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (lua_isnil(L, 2)) return 0;
  lua_pushvalue(L, 2);
  lua_pushboolean(L, 1);
  lua_rawset(L, 1);
  // The object is the result of `<<`, so it can be added and assigned in one expression. Adding it
  // twice holds it once, because the object is the key.
  lua_pushvalue(L, 2);
  return 1;
}

// set:flush(): remove of every member still held, members kept.
int removal_flush(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // The members are copied to a list first: a `remove` may add to the set, which a running
  // lua_next does not allow. The list also holds them strongly, so none is collected halfway. An
  // error in one `remove` ends the flush.
  lua_newtable(L);
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, 2, ++count);
  }
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(L, 2, i);
    lua_getfield(L, -1, "remove");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  }
  return 0;
}

int gc(lua_State* L) {
  lua_newtable(L);
  // The metatable is filled when it is first made and shared by later sets. Its weak keys mean
  // that a set does not keep its objects alive: one held nowhere else drops out and is not
  // flushed.
  if (framework::push_kept_metatable(L, kRemovalSet)) {
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_pushcfunction(L, lua::fn<removal_add>);
    lua_setfield(L, -2, "__shl");
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, lua::fn<removal_flush>);
    lua_setfield(L, -2, "flush");
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
  return 1;
}

int io_load_refused(lua_State* L) { lua::raise(L, "io.load已被禁止使用"); }

const luaL_Reg kFunctions[] = {
    {"utf8_sub", lua::fn<utf8_sub>},
    {"to_type", lua::fn<to_type>},
    {"image_path", lua::fn<image_path>},
    {"load_string", lua::fn<load_string>},
    {"get_x", lua::fn<get_x>},
    {"get_y", lua::fn<get_y>},
    {"remove", lua::fn<remove_object>},
    {"default", lua::fn<default_value>},
    {"gc", lua::fn<gc>},
    {nullptr, nullptr},
};

}  // namespace

// Leaves exactly one value on the stack. The index is made absolute first, because pushing the map
// would shift a relative one.
void push_unit_name(lua_State* L, int type_id) {
  type_id = lua_absindex(L, type_id);
  if (lua_isnil(L, type_id)) {
    lua_pushnil(L);
    return;
  }
  push_unit_names(L);
  lua_pushvalue(L, type_id);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

int open_utility(lua_State* L) {
  framework::push_base(L);
  const int base = lua_gettop(L);
  lua::set_functions(L, kFunctions);
  // Loaded again by the hot reload: the type ids are read afresh.
  lua_pushnil(L);
  framework::keep(L, &kUnitNamesKey);
  lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<get_unit_name>);
  lua_setfield(L, base, "get_unit_name");
  host::ScriptState::of(L).load_module(L, framework::module_names::table_writer);
  lua_setfield(L, base, "table_unpack");
  if (framework::find_global_table(L, "io")) {
    lua_pushliteral(L, "load");
    lua_pushcfunction(L, lua::fn<io_load_refused>);
    lua_rawset(L, -3);
  }
  lua_settop(L, base);
  return 1;
}

}  // namespace game
