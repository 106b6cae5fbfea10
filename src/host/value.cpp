/*
 * Carries loose values between Lua's stack and the host's variant, and into text, keeping integers
 * and reals apart throughout, so 3 and 3.0 stay distinct.
 */
#include "host/value.hpp"

#include <cstdio>
#include <stdexcept>

#include "lua/stack.hpp"

namespace host {

namespace {

// As Lua writes a real: "%.14g", with ".0" when that looks like an integer.
std::string real_text(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14g", v);
  std::string text(buffer);
  // The letters catch exponents, "inf" and "nan", which take no suffix: 3.0 prints as "3" and
  // becomes "3.0", while 1e15 prints as "1e+15" and stays.
  if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string text_of(const Value& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return "nil";
        else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, std::int64_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<T, double>) return real_text(v);
        else return v;
      },
      value);
}

// Adds one slot for every kind, nil included, so the caller needs room for it; text goes with its
// length, which keeps NUL bytes inside it.
void push_value(lua_State* L, const Value& value) {
  std::visit(
      [L](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) lua_pushnil(L);
        else if constexpr (std::is_same_v<T, bool>) lua_pushboolean(L, v);
        else if constexpr (std::is_same_v<T, std::int64_t>) lua_pushinteger(L, v);
        else if constexpr (std::is_same_v<T, double>) lua_pushnumber(L, v);
        else lua_pushlstring(L, v.data(), v.size());
      },
      value);
}

Value value_at(lua_State* L, int index) {
  // Goes by the actual type without coercion, so the string "10" stays text; an index past the top
  // reads as nil does.
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL: return std::monostate{};
    case LUA_TBOOLEAN: return static_cast<bool>(lua_toboolean(L, index));
    case LUA_TNUMBER:
      // Asked before the real, as a double would lose digits of integers beyond 2^53.
      if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
      return static_cast<double>(lua_tonumber(L, index));
    // Copied, so the result does not depend on Lua keeping the string alive.
    case LUA_TSTRING: return std::string(lua::to_view(L, index));
    default:
      throw std::invalid_argument(std::string("a ") + luaL_typename(L, index) +
                                  " cannot be handed to the host");
  }
}

}  // namespace host
