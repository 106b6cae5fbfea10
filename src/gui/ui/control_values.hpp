// Lua values to and from the control host's values.
#pragma once

#include "host/controls.hpp"
#include "lua/api.hpp"

namespace framework::ui {

// Functions become callback handles: `keep` stores the function and
// returns its handle.
using KeepCallback = host::Callback (*)(lua_State* L, int index);

// The value at `index`; records are copied (entries that are functions,
// coroutines or userdata are left out unless `keep` is given).
host::ControlValue to_control_value(lua_State* L, int index, KeepCallback keep = nullptr);
void push_control_value(lua_State* L, const host::ControlValue& value);

}  // namespace framework::ui
