#include "framework/math/math_binding.hpp"

#include "framework/math/degrees.hpp"
#include "framework/base_table.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

template <double (*F)(double)>
int unary(lua_State* L) {
  lua_pushnumber(L, F(luaL_checknumber(L, 1)));
  return 1;
}

int math_atan(lua_State* L) {
  lua_pushnumber(L, degrees::atan(luaL_checknumber(L, 1), luaL_optnumber(L, 2, 1)));
  return 1;
}

template <bool (*F)(double, double)>
int comparison(lua_State* L) {
  lua_pushboolean(L, F(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
  return 1;
}

// a + r * (b - a), r from the state's own random source (math.random).
int random_float(lua_State* L) {
  const double a = luaL_checknumber(L, 1);
  const double b = luaL_checknumber(L, 2);
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_getfield(L, -1, LUA_MATHLIBNAME);
  lua_getfield(L, -1, "random");
  lua_call(L, 0, 1);
  const double r = lua_tonumber(L, -1);
  lua_pushnumber(L, a + r * (b - a));
  return 1;
}

int float_modf(lua_State* L) {
  lua_pushnumber(L, degrees::fractional_part(luaL_checknumber(L, 1)));
  return 1;
}

// Arithmetic on two stack values with Lua's own rules, so whole numbers
// stay whole; pushes the result.
void arith(lua_State* L, int a, int b, int op) {
  const int bi = lua_absindex(L, b);
  lua_pushvalue(L, a);
  lua_pushvalue(L, bi);
  lua_arith(L, op);
}

// (angle between the two directions in [0, 180], turn sign): -1 when r1
// lies less than 180 degrees from r2 in the positive direction.
int included_angle(lua_State* L) {
  luaL_checknumber(L, 1);
  luaL_checknumber(L, 2);
  arith(L, 1, 2, LUA_OPSUB);
  lua_pushinteger(L, 360);
  lua_arith(L, LUA_OPMOD);  // floored: in [0, 360) also for negatives
  const int r = lua_gettop(L);
  lua_pushinteger(L, 180);
  if (lua_compare(L, -1, r, LUA_OPLE)) {  // 180 <= r
    lua_pushinteger(L, 360);
    arith(L, -1, r, LUA_OPSUB);
    lua_pushinteger(L, 1);
  } else {
    lua_pushvalue(L, r);
    lua_pushinteger(L, -1);
  }
  return 2;
}

int lerp(lua_State* L) {
  const double t = luaL_checknumber(L, 3);
  if (t < 0) {
    lua_settop(L, 1);
  } else if (t > 1) {
    lua_settop(L, 2);
  } else {
    arith(L, 2, 1, LUA_OPSUB);
    lua_pushvalue(L, 3);
    lua_arith(L, LUA_OPMUL);
    lua_pushvalue(L, 1);
    lua_insert(L, -2);
    lua_arith(L, LUA_OPADD);
  }
  return 1;
}

int clamp(lua_State* L) {
  lua_settop(L, 3);
  int left = 2, right = 3;
  if (lua_compare(L, right, left, LUA_OPLT)) std::swap(left, right);
  if (lua_compare(L, 1, left, LUA_OPLT)) {
    lua_pushvalue(L, left);
  } else if (lua_compare(L, right, 1, LUA_OPLT)) {
    lua_pushvalue(L, right);
  } else {
    lua_pushvalue(L, 1);
  }
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"sin", lua::fn<unary<degrees::sin>>},
    {"cos", lua::fn<unary<degrees::cos>>},
    {"tan", lua::fn<unary<degrees::tan>>},
    {"asin", lua::fn<unary<degrees::asin>>},
    {"acos", lua::fn<unary<degrees::acos>>},
    {"atan", lua::fn<math_atan>},
    {"float_eq", lua::fn<comparison<degrees::float_eq>>},
    {"float_ueq", lua::fn<comparison<degrees::float_ueq>>},
    {"float_lt", lua::fn<comparison<degrees::float_lt>>},
    {"float_le", lua::fn<comparison<degrees::float_le>>},
    {"float_gt", lua::fn<comparison<degrees::float_gt>>},
    {"float_ge", lua::fn<comparison<degrees::float_ge>>},
    {"random_float", lua::fn<random_float>},
    {"float_modf", lua::fn<float_modf>},
    {"included_angle", lua::fn<included_angle>},
    {"lerp", lua::fn<lerp>},
    {"clamp", lua::fn<clamp>},
    {nullptr, nullptr},
};

}  // namespace

int open_math(lua_State* L) {
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  set_base_member(L, "math");
  return 1;
}

}  // namespace framework
