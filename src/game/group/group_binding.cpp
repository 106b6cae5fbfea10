/*
 * Keeps each group as a Lua table with two fields: `table`, a weak-keyed map from member to
 * insertion number, and `max`, the counter those numbers come from. Inserting raises `max`,
 * removing leaves it alone and clearing sets it back to zero, so numbers grow in insertion order
 * but may have gaps. Drawing a random member and iterating need positions without gaps, so both
 * first copy the map into a sorted list. The methods expect the group at stack slot 1 and read its
 * fields raw, past any metamethods.
 */
#include "game/group/group_binding.hpp"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "framework/base_table.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace game {

namespace {

const char kClass[] = "group";

// The state's chooser of random members.
struct Chooser {
  std::mt19937_64 engine{std::random_device{}()};
};

// Pushes the group's member table (member -> insertion number).
int push_members(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "table");
  if (lua_rawget(L, 1) != LUA_TTABLE) luaL_error(L, "group without its member table");
  return lua_gettop(L);
}

// Reads `max` for insert, which adds one to it; LUA_MAXINTEGER is refused because that addition
// would overflow.
lua_Integer counter(lua_State* L) {
  lua_pushliteral(L, "max");
  lua_rawget(L, 1);
  int whole = 0;
  const lua_Integer max = lua_tointegerx(L, -1, &whole);
  lua_pop(L, 1);
  if (!whole || max < 0 || max == LUA_MAXINTEGER) luaL_error(L, "group counter out of range");
  return max;
}

void set_counter(lua_State* L, lua_Integer max) {
  lua_pushliteral(L, "max");
  lua_pushinteger(L, max);
  lua_rawset(L, 1);
}

// Pushes the members present now, ordered by insertion number, as a list.
void push_ordered(lua_State* L) {
  const int members = push_members(L);
  // The number comes first in the pair, so the default comparison sorts by insertion; the second
  // half is the member's index in `found`.
  std::vector<std::pair<double, lua_Integer>> order;
  lua_newtable(L);
  // This list holds the members strongly, so the collector cannot drop one between the walk and
  // the final copy.
  const int found = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, members) != 0) {
    order.emplace_back(lua_tonumber(L, -1), static_cast<lua_Integer>(order.size() + 1));
    lua_pop(L, 1);
    // lua_rawseti pops what it stores, so it gets a copy; the key itself must stay on top for the
    // next lua_next.
    lua_pushvalue(L, -1);
    lua_rawseti(L, found, order.back().second);
  }
  std::sort(order.begin(), order.end());
  lua_createtable(L, static_cast<int>(order.size()), 0);
  lua_Integer position = 0;
  for (const auto& [number, index] : order) {
    lua_rawgeti(L, found, index);
    lua_rawseti(L, -2, ++position);
  }
  // The list takes the map's slot and the rest is dropped. Callers that start with one slot
  // therefore find it at 2.
  lua_replace(L, members);
  lua_settop(L, members);
}

// The iterator of ipairs. Upvalues: 1 the ordered list, 2 the last position.
int ordered_step(lua_State* L) {
  // The position lives in the closure, so the arguments a `for` loop passes are ignored.
  const lua_Integer next = lua_tointeger(L, lua_upvalueindex(2)) + 1;
  if (lua_rawgeti(L, lua_upvalueindex(1), next) == LUA_TNIL) return 0;
  lua_pushinteger(L, next);
  lua_replace(L, lua_upvalueindex(2));
  lua_pushinteger(L, next);
  lua_insert(L, -2);
  return 2;
}

const luaL_Reg kMethods[] = {
    {"insert", lua::fn<group::insert>},
    {"remove", lua::fn<group::remove>},
    {"has", lua::fn<group::has>},
    {"len", lua::fn<group::len>},
    {"random", lua::fn<group::random>},
    {"ipairs", lua::fn<group::ipairs>},
    {"clear", lua::fn<group::clear>},
    {nullptr, nullptr},
};

int base_group(lua_State* L) {
  lua_settop(L, 1);
  push_new_group(L, 1);
  return 1;
}

}  // namespace

namespace group {

int insert(lua_State* L) {
  lua_settop(L, 2);
  const int members = push_members(L);
  if (lua_isnil(L, 2)) return 0;
  lua_pushvalue(L, 2);
  // A member already present keeps its number. With a=1 and b=2, removing a and inserting it again
  // gives a=3, which moves it behind b.
  if (lua_rawget(L, members) != LUA_TNIL) return 0;
  const lua_Integer number = counter(L) + 1;
  set_counter(L, number);
  lua_pushvalue(L, 2);
  lua_pushinteger(L, number);
  lua_rawset(L, members);
  return 0;
}

int remove(lua_State* L) {
  lua_settop(L, 2);
  const int members = push_members(L);
  if (lua_isnil(L, 2)) return 0;
  lua_pushvalue(L, 2);
  if (lua_rawget(L, members) == LUA_TNIL) return 0;
  lua_pushvalue(L, 2);
  lua_pushnil(L);
  lua_rawset(L, members);
  return 0;
}

int has(lua_State* L) {
  lua_settop(L, 2);
  const int members = push_members(L);
  if (lua_isnil(L, 2)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  lua_pushvalue(L, 2);
  lua_pushboolean(L, lua_rawget(L, members) != LUA_TNIL);
  return 1;
}

int len(lua_State* L) {
  lua_settop(L, 1);
  const int members = push_members(L);
  lua_Integer count = 0;
  lua_pushnil(L);
  // Members are keys, so the table's length says nothing about them, and a stored count would miss
  // members the collector took.
  while (lua_next(L, members) != 0) {
    lua_pop(L, 1);
    ++count;
  }
  lua_pushinteger(L, count);
  return 1;
}

int random(lua_State* L) {
  lua_settop(L, 1);
  push_ordered(L);
  // The list has no holes, so its raw length is the exact count. An empty group returns no value.
  const auto count = static_cast<std::uint64_t>(lua_rawlen(L, 2));
  if (count == 0) return 0;
  auto& chooser = host::ScriptState::of(L).data<Chooser>();
  const auto pick = std::uniform_int_distribution<std::uint64_t>(1, count)(chooser.engine);
  lua_rawgeti(L, 2, static_cast<lua_Integer>(pick));
  return 1;
}

int ipairs(lua_State* L) {
  lua_settop(L, 1);
  // The iterator walks a snapshot: members inserted during the loop are not visited, and removed
  // ones still are.
  push_ordered(L);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, lua::fn<ordered_step>, 2);
  return 1;
}

int clear(lua_State* L) {
  lua_settop(L, 1);
  const int members = push_members(L);
  lua_pushnil(L);
  while (lua_next(L, members) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, members);  // clearing a present key keeps the walk valid
  }
  set_counter(L, 0);
  return 0;
}

}  // namespace group

void push_new_group(lua_State* L, int list) {
  list = lua_absindex(L, list);
  lua_createtable(L, 0, 2);
  const int group = lua_gettop(L);
  lua_newtable(L);
  // Weak keys let the collector drop member objects that nothing else holds; strings and numbers
  // used as members stay.
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  const int members = lua_gettop(L);
  lua_Integer max = 0;
  if (lua_istable(L, list)) {
    const lua_Unsigned length = lua_rawlen(L, list);
    for (lua_Unsigned i = 1; i <= length; ++i) {
      if (lua_rawgeti(L, list, static_cast<lua_Integer>(i)) == LUA_TNIL) {
        lua_pop(L, 1);
        continue;
      }
      // The list position serves as the number, so the last duplicate wins: {a, b, a} gives b=2,
      // a=3 and iterates as b, a.
      lua_pushinteger(L, static_cast<lua_Integer>(i));
      lua_rawset(L, members);
    }
    // The full length, skipped nils included, keeps later inserts above the numbers given here.
    max = static_cast<lua_Integer>(length);
  }
  lua_setfield(L, group, "table");
  lua_pushinteger(L, max);
  lua_setfield(L, group, "max");
  framework::push_record_class(L, kClass, kMethods, nullptr);
  lua_setmetatable(L, group);
}

int open_group(lua_State* L) {
  lua_pushcfunction(L, lua::fn<base_group>);
  framework::set_base_member(L, "group");
  lua_pop(L, 1);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace game
