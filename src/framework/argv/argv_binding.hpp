#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/argv": get, get_bool, has.
int open_argv(lua_State* L);
// Whether the state runs with editor debugging (the launch argument
// `editor_server_debug` or `editor_lobby_debug`).
bool editor_debugging(lua_State* L);
}  // namespace framework
