// Small helpers over the Lua stack shared by the bindings.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "lua/api.hpp"

namespace lua {

inline std::string_view to_view(lua_State* L, int index) {
  size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  return text ? std::string_view(text, size) : std::string_view();
}

inline std::string_view check_view(lua_State* L, int index) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, index, &size);
  return std::string_view(text, size);
}

inline void push(lua_State* L, std::string_view text) {
  lua_pushlstring(L, text.data(), text.size());
}

// Pushes a number that is whole as an integer (its text form shows no
// decimals), any other as a real.
inline void push_number(lua_State* L, double value) {
  lua_Integer whole = 0;
  if (lua_numbertointeger(value, &whole) && static_cast<double>(whole) == value) {
    lua_pushinteger(L, whole);
  } else {
    lua_pushnumber(L, value);
  }
}

// A script's number that is to become a count, an index or a size, floored:
// NaN, the infinities and values whose floor lies outside low..high are
// refused with an error naming `what` (casting them to an integer is
// undefined, and a loop over them never ends). low and high lie within
// +-2^53, where a double holds every whole number.
inline lua_Integer check_whole(lua_State* L, double value, lua_Integer low, lua_Integer high, const char* what) {
  const double whole = std::floor(value);
  if (!(whole >= static_cast<double>(low) && whole <= static_cast<double>(high))) {
    luaL_error(L, "%s must be a number from %I to %I, got %f", what, low, high, static_cast<lua_Number>(value));
  }
  return static_cast<lua_Integer>(whole);
}

// The text form of any value, as `tostring` gives it (metamethods included).
inline std::string to_text(lua_State* L, int index) {
  size_t size = 0;
  const char* text = luaL_tolstring(L, index, &size);
  std::string result(text, size);
  lua_pop(L, 1);
  return result;
}

// The text forms of the values at first..last joined by tabs, as the
// host's `print` and levelled logger write several values.
inline std::string joined_text(lua_State* L, int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    if (i > first) text += '\t';
    text += to_text(L, i);
  }
  return text;
}

}  // namespace lua
