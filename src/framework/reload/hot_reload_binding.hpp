// Module "Res/script/common/preload/reload": the script host's `include`,
// `reload` and `register_reload_event`, set as globals of every state.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/reload/hot_reload.hpp"
#include "lua/api.hpp"

namespace framework {

int open_hot_reload(lua_State* L);

// Runs the hot reload of the state (the global `reload`).
void hot_reload(lua_State* L);

// Records the module for hot reload and loads it; leaves its value on top.
void include(lua_State* L, std::string_view name);

// Pops the function on top and keeps it as the handler under `name` for
// the start or the finish of every reload (replacing one kept before).
void on_reload(lua_State* L, std::string_view name, HotReload::Kind kind);

// The modules recorded for hot reload, in order: (name, unique name).
std::vector<std::pair<std::string, std::string>> included_modules(lua_State* L);

}  // namespace framework
