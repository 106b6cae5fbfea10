// Module "Res/appui/ui/script/imgui/basic/icon": the immediate-mode icon
// widget, a function of the facade's widget kind (its upvalue is the facade).
#pragma once

#include "lua/api.hpp"

namespace imgui {

int open_icon(lua_State* L);
int draw_icon(lua_State* L);

}  // namespace imgui
