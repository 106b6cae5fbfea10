/*
 * Implements world points as Lua tables with three array slots and one shared metatable, which
 * make_point attaches to each new record. Methods read their operands in two ways: coordinate()
 * demands a number and returns a double, while add, negate and the offset in to_coordinate let
 * lua_arith work on the stored values, so integers stay integers. get_position turns a point into
 * a screen position through the game service, and the position class comes back through
 * push_point.
 */
#include "framework/point/point_binding.hpp"

#include <cmath>
#include <cstdio>

#include "framework/base_table.hpp"
#include "framework/math/degrees.hpp"
#include "framework/position/position_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

constexpr const char* kClass = "base.point";

const host::GameState& game(lua_State* L) { return host::ScriptState::of(L).services().game; }

// Coordinate i (1 to 3) of the record at `index` as a real.
double coordinate(lua_State* L, int index, int i) {
  // lua_geti honours __index, and lua_tonumberx also takes numeric strings, so a plain list such
  // as {"1", 2, 3} passes. A missing coordinate is nil and raises below.
  lua_geti(L, index, i);
  int is_number = 0;
  const double value = lua_tonumberx(L, -1, &is_number);
  lua_pop(L, 1);
  if (!is_number) lua::raise(L, "coordinate " + std::to_string(i) + " of a point is not a number");
  return value;
}

// Declared ahead because the methods need it through make_point, while its definition needs the
// table of those methods.
void push_class(lua_State* L);

// Sets the class of the new record on top and leaves it there.
void make_point(lua_State* L) {
  push_class(L);
  lua_setmetatable(L, -2);
}

int construct(lua_State* L) {
  // Pads missing arguments with nil, which become 0.0 below. Other values are stored unchecked, so
  // a wrong type shows up only when a method reads it.
  lua_settop(L, 3);
  lua_createtable(L, 3, 0);
  for (int i = 1; i <= 3; ++i) {
    if (lua_isnil(L, i)) lua_pushnumber(L, 0.0);
    else lua_pushvalue(L, i);
    lua_rawseti(L, -2, i);
  }
  make_point(L);
  return 1;
}

int to_text(lua_State* L) {
  char text[160];
  // (1, 2, 3) gives "{point|(1.000000, 2.000000, 3.000000)}". snprintf bounds the text to the
  // buffer, so very large coordinates are cut short.
  std::snprintf(text, sizeof text, "{point|(%f, %f, %f)}", coordinate(L, 1, 1),
                coordinate(L, 1, 2), coordinate(L, 1, 3));
  lua_pushstring(L, text);
  return 1;
}

int get_height(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_rawgeti(L, 1, 3);
  return 1;
}

// Copies slots 1 to 3 raw and nothing else: extra fields a script put on the record are left
// behind. A plain list comes out as a point.
int copy(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 3, 0);
  for (int i = 1; i <= 3; ++i) {
    lua_rawgeti(L, 1, i);
    lua_rawseti(L, -2, i);
  }
  make_point(L);
  return 1;
}

// Returns the same record, not a copy, so a change made through the result shows in the original.
int get_point(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  return 1;
}

int get_position(lua_State* L) {
  const auto screen =
      game(L).world_to_screen(coordinate(L, 1, 1), coordinate(L, 1, 2), coordinate(L, 1, 3));
  push_position(L, screen.x, screen.y);
  return 1;
}

// (x + q's 1st, y + q's 2nd, z + q's 3rd), q a point or any list of three.
int add(lua_State* L) {
  // Slot 1 is read raw and so must be a table; the second operand may be anything indexable. A nil
  // coordinate on either side raises in lua_arith. (1, 2, 3) + {10, 20, 30} gives (11, 22, 33).
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_createtable(L, 3, 0);
  for (int i = 1; i <= 3; ++i) {
    lua_rawgeti(L, 1, i);
    lua_geti(L, 2, i);
    lua_arith(L, LUA_OPADD);
    lua_rawseti(L, 3, i);
  }
  make_point(L);
  return 1;
}

// The polar move by {angle, distance}; the new point has no height.
int polar_to(lua_State* L) {
  // From (1, 2), the move {0, 5} has cosine 1 and sine 0 and gives (6, 2, 0).
  const double x = coordinate(L, 1, 1);
  const double y = coordinate(L, 1, 2);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_geti(L, 2, 1);
  lua_geti(L, 2, 2);
  const double angle = luaL_checknumber(L, -2);
  const double distance = luaL_checknumber(L, -1);
  push_point(L, x + distance * degrees::cos(angle), y + distance * degrees::sin(angle), 0.0);
  return 1;
}

// The direction from this point to the other one, y difference first: from (1, 1) to (1, 4) it is
// atan(3, 0).
int angle(lua_State* L) {
  const double x = coordinate(L, 1, 1), y = coordinate(L, 1, 2);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_pushnumber(L, degrees::atan(coordinate(L, 2, 2) - y, coordinate(L, 2, 1) - x));
  return 1;
}

// In the ground plane: heights are ignored.
int distance(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  // (0, 0, 9) and (3, 4, 0) are 5 apart.
  const double dx = coordinate(L, 1, 1) - coordinate(L, 2, 1);
  const double dy = coordinate(L, 1, 2) - coordinate(L, 2, 2);
  lua_pushnumber(L, std::sqrt(dx * dx + dy * dy));
  return 1;
}

int negate(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Lua passes the operand of a unary metamethod twice. Dropping the second copy puts the new
  // table at slot 2, where the loop writes.
  lua_settop(L, 1);
  lua_createtable(L, 3, 0);
  for (int i = 1; i <= 3; ++i) {
    lua_rawgeti(L, 1, i);
    lua_arith(L, LUA_OPUNM);
    lua_rawseti(L, 2, i);
  }
  make_point(L);
  return 1;
}

// The point seen from a frame placed at `origin` and turned by `facing`.
int to_coordinate(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  const double facing = luaL_optnumber(L, 3, 0);
  lua_settop(L, 2);
  lua_createtable(L, 3, 0);
  for (int i = 1; i <= 3; ++i) {
    lua_rawgeti(L, 1, i);
    lua_geti(L, 2, i);
    // Negates the origin's coordinate on top, then adds, which leaves point minus origin.
    lua_arith(L, LUA_OPUNM);
    lua_arith(L, LUA_OPADD);
    lua_rawseti(L, 3, i);
  }
  // Without a turn this step is skipped, and integer offsets stay integers. The height is never
  // turned.
  if (facing != 0) {
    const double s = degrees::sin(facing), c = degrees::cos(facing);
    // Both are read before either is written, since the second row needs the old x. With sine 1
    // and cosine 0, (1, 0) becomes (0, -1).
    const double x = coordinate(L, 3, 1), y = coordinate(L, 3, 2);
    lua_pushnumber(L, c * x + s * y);
    lua_rawseti(L, 3, 1);
    lua_pushnumber(L, -s * x + c * y);
    lua_rawseti(L, 3, 2);
  }
  make_point(L);
  return 1;
}

int is_block(lua_State* L) {
  lua_pushboolean(L, game(L).is_blocked(coordinate(L, 1, 1), coordinate(L, 1, 2)));
  return 1;
}

// The operators do not follow vector arithmetic: `-` is the polar move, `*` the distance and `/`
// the angle, while calling a point returns its x and y. Only `+` and unary minus work by
// coordinate.
const luaL_Reg kMethods[] = {
    {"__tostring", lua::fn<to_text>},
    {"get_xy", lua::fn<get_xy>},
    {"get_height", lua::fn<get_height>},
    {"__call", lua::fn<get_xy>},
    {"copy", lua::fn<copy>},
    {"get_point", lua::fn<get_point>},
    {"get_position", lua::fn<get_position>},
    {"__add", lua::fn<add>},
    {"__sub", lua::fn<polar_to>},
    {"__mul", lua::fn<distance>},
    {"__div", lua::fn<angle>},
    {"__unm", lua::fn<negate>},
    {"add", lua::fn<add>},
    {"polar_to", lua::fn<polar_to>},
    {"angle", lua::fn<angle>},
    {"distance", lua::fn<distance>},
    {"to_coordinate", lua::fn<to_coordinate>},
    {"is_block", lua::fn<is_block>},
    {nullptr, nullptr},
};

void push_class(lua_State* L) { push_record_class(L, kClass, kMethods, "point"); }

}  // namespace

// Checks for a table but not for a class, which lets positions use it too. An empty slot comes
// back as nil.
int get_xy(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_rawgeti(L, 1, 1);
  lua_rawgeti(L, 1, 2);
  return 2;
}

// Stores reals, so whole coordinates made here are floats in Lua, unlike integers that a script
// hands to the constructor.
void push_point(lua_State* L, double x, double y, double z) {
  lua_createtable(L, 3, 0);
  lua_pushnumber(L, x);
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, y);
  lua_rawseti(L, -2, 2);
  lua_pushnumber(L, z);
  lua_rawseti(L, -2, 3);
  make_point(L);
}

int open_point(lua_State* L) {
  lua::push<construct>(L);
  set_base_member(L, "point");
  return 1;
}

}  // namespace framework
