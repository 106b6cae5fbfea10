// Module "Res/appui/ui/script/imgui/basic/basic": the older flat table of
// the host's immediate-mode operations and the shorthands.
#pragma once

#include "lua/api.hpp"

namespace imgui {

int open_basic(lua_State* L);

}  // namespace imgui
