// Module "custom" (also "Res/script/common/preload/custom"): the skill text
// formatter, one function (loader, text, unit, kv1, kv2) -> text. Whoever
// wants it installs it as the LNI loader's macro "custom"; the loader's
// `format` then hands every call to it.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_custom(lua_State* L);

}  // namespace game
