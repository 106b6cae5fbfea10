// Module "Res/script/common/base/ui/control/init": the framework's
// `control` table (`base.control`) with the virtual joystick builders.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_control(lua_State* L);

}  // namespace framework
