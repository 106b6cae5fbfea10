#pragma once
#include "lua/api.hpp"
namespace startup {
// Module "entrance/notice": gives `show_notice` (text), which shows the
// text on the start panel's info label for 800 ms.
int open_notice(lua_State* L);
// show_notice (text), for native callers.
int show_notice(lua_State* L);
}  // namespace startup
