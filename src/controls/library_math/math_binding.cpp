/*
 * Offers number and colour helpers to Lua as a module table that falls back to the standard math
 * library. The functions check their arguments, leave the arithmetic to the colour code where a
 * new value is needed, and otherwise return the argument itself.
 */
#include "controls/library_math/math_binding.hpp"

#include <string>
#include <utility>

#include "controls/library_math/colors.hpp"
#include "framework/support/kept.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::library_math {

namespace {

const char kModule = 0;

// An end given comes back as it was given.
int lerp(lua_State* L) {
  const double from = luaL_checknumber(L, 1);
  const double to = luaL_checknumber(L, 2);
  const double t = luaL_checknumber(L, 3);
  if (t < 0 || t > 1) {
    // Cutting the stack leaves the chosen end on top: lerp(3, 7, 2) returns the integer 7, while t
    // = 0.5 gives the float 5.0.
    lua_settop(L, t < 0 ? 1 : 2);
    return 1;
  }
  lua_pushnumber(L, colors::lerp(from, to, t));
  return 1;
}

// The value or the bound taken, as it was given; a value that is below
// neither bound nor above either (NaN too) comes back unchanged.
int clamp(lua_State* L) {
  const double value = luaL_checknumber(L, 1);
  double low = luaL_checknumber(L, 2);
  double high = luaL_checknumber(L, 3);
  int low_at = 2, high_at = 3;
  if (low > high) {
    std::swap(low, high);
    // The stack positions swap along with the bounds: clamp(20, 10, 1) returns argument 2, the 10.
    std::swap(low_at, high_at);
  }
  lua_pushvalue(L, value < low ? low_at : value > high ? high_at : 1);
  return 1;
}

std::string_view text_of(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TSTRING ? lua::to_view(L, index) : std::string_view();
}

const luaL_Reg kFunctions[] = {
    {"lerp", lua::fn<lerp>},
    {"clamp", lua::fn<clamp>},
    {"merge_color", lua::fn<merge_color>},
    {nullptr, nullptr},
};

}  // namespace

int merge_color(lua_State* L) {
  lua_settop(L, 2);
  const std::string_view dst = text_of(L, 1);
  const std::string_view src = text_of(L, 2);
  if (!colors::decode(src)) {
    lua_settop(L, 1);
    return 1;
  }
  if (auto merged = colors::merge(dst, src)) {
    lua::push(L, *merged);
  } else {
    // `src` is known to be a colour here, so `dst` was not, and `src` is returned as given.
    lua_settop(L, 2);
  }
  return 1;
}

int open_math(lua_State* L) {
  if (framework::push_kept(L, &kModule)) return 1;
  luaL_newlib(L, kFunctions);
  lua_createtable(L, 0, 1);
  // Taken from the table of loaded modules, so a script that replaces the global `math` does not
  // change the fallback.
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_getfield(L, -1, LUA_MATHLIBNAME);
  lua_remove(L, -2);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  framework::keep(L, &kModule);
  return 1;
}

}  // namespace controls::library_math
