// Module "base.spell_assist_control" (also
// "Res/script/common/base/spell_assist_control"), which no start-up loads:
// a map loads it for the skill aiming control. Its first load in a state
// chooses the operation type (the mouse on Windows and in a desktop
// browser, the joystick elsewhere) and registers the handlers of
// "技能指示器-控制", "技能指示器-更新", "技能指示器-激活" and
// "技能指示器-初始化显示" on the game facade; every load gives the record
// of the control's functions. The geometry is the plain core
// `assist_layout`.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_spell_assist_control(lua_State* L);

}  // namespace game
