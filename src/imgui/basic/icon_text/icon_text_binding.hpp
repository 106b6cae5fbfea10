// Module "Res/appui/ui/script/imgui/basic/icon_text": the immediate-mode icon-text
// widget, a function of the facade's widget kind (its upvalue is the facade).
#pragma once

#include "lua/api.hpp"

namespace imgui {

int open_icon_text(lua_State* L);
int draw_icon_text(lua_State* L);

}  // namespace imgui
