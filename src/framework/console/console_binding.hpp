#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/console": the developer console of the
// state (input line, command panel, the `command` global and its keys),
// built once per state.
int open_console(lua_State* L);
// Whether this state's console asked to clear the update cache since the
// last call (its broadcast reaches every state; this tells whose it was).
bool take_clear_cache_request(lua_State* L);
}  // namespace framework
