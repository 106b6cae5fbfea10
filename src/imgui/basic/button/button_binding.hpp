// Module "Res/appui/ui/script/imgui/basic/button": the immediate-mode button
// widget, a function of the facade's widget kind (its upvalue is the facade).
#pragma once

#include "lua/api.hpp"

namespace imgui {

int open_button(lua_State* L);
int draw_button(lua_State* L);

}  // namespace imgui
