// Module "Res/appui/ui/script/imgui/imgui": the immediate-mode facade.
#pragma once

#include "lua/api.hpp"

namespace imgui {

// One facade per state: the host's operations and the shorthands, the
// style registry `style`, the live `theme` and the retained-template bridge.
int open_facade(lua_State* L);

}  // namespace imgui
