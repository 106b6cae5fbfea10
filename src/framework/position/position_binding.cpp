/*
 * Implements screen positions as two-slot Lua tables with a shared metatable. Scripts build them
 * through construct and C++ through push_position; get_point goes the other way, asking the game
 * service for the world point and pushing it as a point record.
 */
#include "framework/position/position_binding.hpp"

#include "framework/base_table.hpp"
#include "framework/point/point_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

constexpr const char* kClass = "base.position";

void push_class(lua_State* L);

// Screen coordinates are pixels: a whole number stays whole, so the text
// form shows it without decimals.
void push_screen_coordinate(lua_State* L, double value) { lua::push_number(L, value); }

// Missing arguments become integer 0, not 0.0, so an empty call prints as "{position|(0, 0)}".
// Given values are stored unchecked.
int construct(lua_State* L) {
  lua_settop(L, 2);
  lua_createtable(L, 2, 0);
  for (int i = 1; i <= 2; ++i) {
    if (lua_isnil(L, i)) lua_pushinteger(L, 0);
    else lua_pushvalue(L, i);
    lua_rawseti(L, -2, i);
  }
  push_class(L);
  lua_setmetatable(L, -2);
  return 1;
}

int to_text(lua_State* L) {
  // Called as a plain function: it checks that slot 1 is a table and leaves x at -2 and y at -1.
  get_xy(L);
  const std::string text =
      "{position|(" + lua::to_text(L, -2) + ", " + lua::to_text(L, -1) + ")}";
  lua::push(L, text);
  return 1;
}

// Both coordinates must be numbers or numeric strings; an empty slot raises here, before the game
// is asked.
int get_point(lua_State* L) {
  get_xy(L);
  const auto world = host::ScriptState::of(L).services().game.screen_to_world(
      luaL_checknumber(L, -2), luaL_checknumber(L, -1));
  push_point(L, world.x, world.y, world.z);
  return 1;
}

const luaL_Reg kMethods[] = {
    {"__tostring", lua::fn<to_text>},
    {"get_xy", lua::fn<get_xy>},
    {"get_point", lua::fn<get_point>},
    {nullptr, nullptr},
};

void push_class(lua_State* L) { push_record_class(L, kClass, kMethods, "position"); }

}  // namespace

void push_position(lua_State* L, double x, double y) {
  lua_createtable(L, 2, 0);
  push_screen_coordinate(L, x);
  lua_rawseti(L, -2, 1);
  push_screen_coordinate(L, y);
  lua_rawseti(L, -2, 2);
  push_class(L);
  lua_setmetatable(L, -2);
}

int open_position(lua_State* L) {
  lua::push<construct>(L);
  set_base_member(L, "position");
  return 1;
}

}  // namespace framework
