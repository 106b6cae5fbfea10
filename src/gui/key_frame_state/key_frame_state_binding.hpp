// Module "Res/script/common/base/gui/key_frame_state": component states
// built from key frames. The targets are selector texts; each state value
// has one key frame, a target value per target, set at once or animated
// through the host's value animation when it is a transition (`anim_trans`).
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_key_frame_state(lua_State* L);

}  // namespace framework
