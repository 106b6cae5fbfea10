// Module "Res/appui/ui/script/imgui/basic/text": the immediate-mode text
// widget, a function of the facade's widget kind (its upvalue is the facade).
#pragma once

#include "lua/api.hpp"

namespace imgui {

int open_text(lua_State* L);
int draw_text(lua_State* L);

}  // namespace imgui
