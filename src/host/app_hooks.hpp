// Test hooks a state stores on the app (AppBridge::store_hook): the state
// keeps each function in a registry table of its own, out of the scripts'
// reach, and the app calls it by name as it calls any host callback.
#pragma once

#include <string_view>

#include "host/script_state.hpp"
#include "lua/api.hpp"

namespace host {

// Keeps the function at `index` as the state's hook `name` and tells the
// app that the state has it. A later call replaces the function.
void keep_app_hook(lua_State* L, std::string_view name, int index);

// Calls the state's hook `name` without arguments, protected: what escapes
// is logged at error level and returned. Nothing happens when the state
// keeps no such hook.
Outcome call_app_hook(ScriptState& state, std::string_view name);

}  // namespace host
