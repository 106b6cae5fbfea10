// Module "Res/appui/ui/script/imgui/basic/input": the immediate-mode input
// widget, a function of the facade's widget kind (its upvalue is the facade).
#pragma once

#include "lua/api.hpp"

namespace imgui {

int open_input(lua_State* L);
int draw_input(lua_State* L);

}  // namespace imgui
