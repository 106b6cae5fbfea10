// Lua values to and from the control host's values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "host/controls.hpp"
#include "lua/api.hpp"

namespace framework::ui {

// Functions become callback handles: `keep` stores the function and
// returns its handle.
using KeepCallback = host::Callback (*)(lua_State* L, int index);

// The most values one conversion makes, nested ones counted.
inline constexpr size_t kMaxControlValues = size_t{1} << 18;

// The value at `index`; records are copied (entries that are functions,
// coroutines or userdata are left out unless `keep` is given). A table
// reached twice is copied twice; past `kMaxControlValues` values the rest
// is left out, with a warning.
host::ControlValue to_control_value(lua_State* L, int index, KeepCallback keep = nullptr);
// Whether a value of Lua type `type` is a boolean, number or text, which
// `plain_control_value` converts without a walk.
inline bool is_plain(int type) { return type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING; }
inline host::ControlValue plain_control_value(lua_State* L, int index, int type) {
  switch (type) {
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
      return lua_tonumber(L, index);
    default: {
      size_t size = 0;
      const char* text = lua_tolstring(L, index, &size);
      return host::ControlValue(std::in_place_type<std::string>, text, size);
    }
  }
}
void push_control_value(lua_State* L, const host::ControlValue& value);

}  // namespace framework::ui
