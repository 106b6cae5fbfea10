// Lua values to and from the control host's values.
#pragma once

#include <cstddef>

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
void push_control_value(lua_State* L, const host::ControlValue& value);

}  // namespace framework::ui
