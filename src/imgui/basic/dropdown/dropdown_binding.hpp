// Module "Res/appui/ui/script/imgui/basic/dropdown": the immediate-mode dropdown
// widget, a function of the facade's widget kind (its upvalue is the facade).
#pragma once

#include "lua/api.hpp"

namespace imgui {

int open_dropdown(lua_State* L);
int draw_dropdown(lua_State* L);

}  // namespace imgui
