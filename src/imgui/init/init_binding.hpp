// Module "Res/appui/ui/script/imgui/init": the facade the library's index
// offers as `imgui`.
#pragma once

#include "lua/api.hpp"

namespace imgui {

int open_init(lua_State* L);

}  // namespace imgui
