/*
 * Implements a script list counted from 1 as a Lua table whose raw `_len` field, not its contents,
 * says how long it is. Present elements are read and written directly by Lua; the metatable steps
 * in for missing keys, where a read stores and returns the default and a write may raise `_len`.
 * The operations that resize or shift an array work on raw slots and store `_len` themselves, so
 * elements and length have to be changed together. Scripts make arrays through make_array, and C++
 * code through push_new_array, which calls it.
 */
#include "game/array/array_binding.hpp"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

constexpr const char* kArrayClass = "base.array";
// The most positions one `convert` copies.
constexpr lua_Integer kMaxCopy = 1 << 24;

// The seed is fixed, so each fresh engine gives the same sequence of draws.
struct ArrayRandom {
  std::mt19937_64 engine{0x5eed};
};

// The position a key stands for; raises for a key that is no whole number.
lua_Integer position_of(lua_State* L, int key) {
  if (lua_isinteger(L, key)) return lua_tointeger(L, key);
  if (lua_type(L, key) == LUA_TNUMBER) {
    const double value = lua_tonumber(L, key);
    // Whole numbers up to 2^53, about 9.007e15, are exact as doubles, so the 9.0e15 bound keeps
    // the cast exact: 2.0 gives 2, while 2.5 and infinity raise.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15) {
      return static_cast<lua_Integer>(value);
    }
  }
  lua::raise(L, std::string("数组的索引必须是整数，但使用的是[") + lua::to_text(L, key) + "]");
}

lua_Integer length_of(lua_State* L, int array) {
  lua_pushliteral(L, "_len");
  lua_rawget(L, array);
  const lua_Integer length = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
  lua_pop(L, 1);
  return length;
}

void set_length(lua_State* L, int array, lua_Integer length) {
  lua_pushliteral(L, "_len");
  lua_pushinteger(L, length);
  lua_rawset(L, array);
}

std::string index_error(const char* what, lua_Integer position) {
  return std::string(what) + "[" + std::to_string(position) + "]";
}

// Pushes the element at `position`, storing the default when it holds none.
void push_element(lua_State* L, int array, lua_Integer position) {
  // Looks for a stored element first, because the enumeration and `random` call this directly for
  // slots that may be filled.
  if (lua_rawgeti(L, array, position) != LUA_TNIL) return;
  lua_pop(L, 1);
  if (position <= 0) lua::raise(L, index_error("数组取值索引必须大于0，但使用的索引是", position));
  lua_pushliteral(L, "_default");
  // A function default is called for each missing element, so one that returns a new table gives
  // every position its own, whereas a table default is shared. `_len` stays as it is, even when
  // the position lies past it.
  if (lua_rawget(L, array) == LUA_TFUNCTION) lua_call(L, 0, 1);
  lua_pushvalue(L, -1);
  lua_rawseti(L, array, position);
}

int array_index(lua_State* L) {
  lua_settop(L, 2);
  push_element(L, 1, position_of(L, 2));
  return 1;
}

int array_newindex(lua_State* L) {
  lua_settop(L, 3);
  const lua_Integer position = position_of(L, 2);
  if (position <= 0) lua::raise(L, index_error("数组赋值索引必须大于0，但使用的索引是", position));
  lua_pushvalue(L, 3);
  lua_rawseti(L, 1, position);
  // Writing position 5 into an array of length 2 makes the length 5 and leaves 3 and 4 empty until
  // they are read.
  if (position > length_of(L, 1)) set_length(L, 1, position);
  return 0;
}

int array_len(lua_State* L) {
  lua_pushinteger(L, length_of(L, 1));
  return 1;
}

// The enumeration: (array, position) -> the next position and its value.
int array_next(lua_State* L) {
  const lua_Integer position = luaL_optinteger(L, 2, 0) + 1;
  if (position > length_of(L, 1)) return 0;
  push_element(L, 1, position);
  // Without a default, a hole ends the enumeration early.
  if (lua_isnil(L, -1)) return 0;
  lua_pushinteger(L, position);
  lua_insert(L, -2);
  return 2;
}

int array_pairs(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushcfunction(L, lua::fn<array_next>);
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 0);
  return 3;
}

void drop_above(lua_State* L, int array, lua_Integer length) {
  std::vector<lua_Integer> above;
  lua_pushnil(L);
  // Scans the keys instead of counting down from `_len`, since reads past the end store defaults
  // there without raising it; left behind, they would reappear once the length grows.
  while (lua_next(L, array) != 0) {
    lua_pop(L, 1);
    if (lua_isinteger(L, -1) && lua_tointeger(L, -1) > length) above.push_back(lua_tointeger(L, -1));
  }
  for (const lua_Integer position : above) {
    lua_pushnil(L);
    lua_rawseti(L, array, position);
  }
  set_length(L, array, length);
}

int set_len(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const lua_Integer length = luaL_checkinteger(L, 2);
  luaL_argcheck(L, length >= 0, 2, "a length of 0 or more");
  drop_above(L, 1, length);
  return 0;
}

int insert(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const lua_Integer position = luaL_checkinteger(L, 2);
  lua_settop(L, 3);
  const lua_Integer length = length_of(L, 1);
  if (position <= 0) lua::raise(L, index_error("数组插入索引必须大于0，但使用的索引是", position));
  if (position > length + 1) {
    lua::raise(L, "数组插入索引不能大于[" + std::to_string(length + 1) + "]，但使用的索引是[" +
                      std::to_string(position) + "]");
  }
  // Runs from the end down so that no element is overwritten before it is moved: inserting at 2
  // with length 3 moves 3 to 4, then 2 to 3. Raw reads carry holes along without storing defaults.
  for (lua_Integer i = length; i >= position; --i) {
    lua_rawgeti(L, 1, i);
    lua_rawseti(L, 1, i + 1);
  }
  lua_pushvalue(L, 3);
  lua_rawseti(L, 1, position);
  set_length(L, 1, length + 1);
  return 0;
}

int remove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const lua_Integer position = luaL_checkinteger(L, 2);
  const lua_Integer size = length_of(L, 1);
  if (position != size) {
    if (position <= 0) lua::raise(L, index_error("数组抽出索引必须大于0，但使用的索引是", position));
    if (position > size + 1) {
      lua::raise(L, "数组抽出索引不能大于[" + std::to_string(size + 1) + "]，但使用的索引是[" +
                        std::to_string(position) + "]");
    }
  }
  // Closes the gap from below: with size 4, removing 2 moves 3 to 2 and 4 to 3, then slot 4 is
  // cleared and the length becomes 3.
  for (lua_Integer i = position; i < size; ++i) {
    lua_rawgeti(L, 1, i + 1);
    lua_rawseti(L, 1, i);
  }
  if (size > 0) {
    lua_pushnil(L);
    lua_rawseti(L, 1, size);
    set_length(L, 1, size - 1);
  }
  return 0;
}

int random(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const lua_Integer length = length_of(L, 1);
  if (length <= 0) lua::raise(L, "不能对大小为0的数组取随机值");
  auto& engine = host::ScriptState::of(L).data<ArrayRandom>().engine;
  // The distribution needs a lower bound no greater than the upper one, which is why length 0 is
  // refused above.
  std::uniform_int_distribution<lua_Integer> pick(1, length);
  push_element(L, 1, pick(engine));
  return 1;
}

int convert(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  if (lua_isnil(L, 2)) {
    drop_above(L, 1, 0);
    return 0;
  }
  luaL_checktype(L, 2, LUA_TTABLE);
  const bool other_array = framework::has_kept_metatable(L, 2, kArrayClass);
  const lua_Integer length = other_array ? length_of(L, 2) : luaL_len(L, 2);
  if (length < 0 || length > kMaxCopy) {
    lua::raise(L, "convert: a length from 0 to " + std::to_string(kMaxCopy) + " is needed");
  }
  drop_above(L, 1, length);
  for (lua_Integer i = 1; i <= length; ++i) {
    // lua_geti honours the source's metatable, so a hole in a source array arrives as that array's
    // default. A nil is written too and clears the old element there.
    lua_geti(L, 2, i);
    lua_rawseti(L, 1, i);
  }
  return 0;
}

const luaL_Reg kOperations[] = {
    {"ipairs", lua::fn<array_pairs>}, {"set_len", lua::fn<set_len>},
    {"insert", lua::fn<insert>},      {"remove", lua::fn<remove>},
    {"random", lua::fn<random>},      {"convert", lua::fn<convert>},
    {nullptr, nullptr},
};

// array(default, t) -> t as an array.
int make_array(lua_State* L) {
  lua_settop(L, 2);
  if (lua_isnil(L, 2)) {
    lua_newtable(L);
    lua_replace(L, 2);
  }
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_Integer length = 0;
  // Counts up to the first nil, so a table holding positions 1, 2 and 4 gets length 2.
  while (lua_rawgeti(L, 2, length + 1) != LUA_TNIL) {
    lua_pop(L, 1);
    ++length;
  }
  lua_pop(L, 1);
  lua_pushliteral(L, "_default");
  lua_pushvalue(L, 1);
  lua_rawset(L, 2);
  set_length(L, 2, length);
  // The operations have to be raw fields of each array: `__index` accepts whole numbers alone, so
  // a lookup of a missing `insert` would raise.
  for (const luaL_Reg* operation = kOperations; operation->name != nullptr; ++operation) {
    lua_pushstring(L, operation->name);
    lua_pushcfunction(L, operation->func);
    lua_rawset(L, 2);
  }
  if (framework::push_kept_metatable(L, kArrayClass)) {
    const luaL_Reg meta[] = {{"__index", lua::fn<array_index>},
                             {"__newindex", lua::fn<array_newindex>},
                             {"__len", lua::fn<array_len>},
                             {"__pairs", lua::fn<array_pairs>},
                             {nullptr, nullptr}};
    lua::set_functions(L, meta);
  }
  lua_setmetatable(L, 2);
  lua_settop(L, 2);
  return 1;
}

}  // namespace

void push_new_array(lua_State* L, int default_value) {
  // Made absolute before the function is pushed, since -1 would then name the function.
  default_value = lua_absindex(L, default_value);
  lua_pushcfunction(L, lua::fn<make_array>);
  lua_pushvalue(L, default_value);
  lua_call(L, 1, 1);
}

int open_array(lua_State* L) {
  lua_pushcfunction(L, lua::fn<make_array>);
  framework::set_base_member(L, "array");
  return 1;
}

}  // namespace game
