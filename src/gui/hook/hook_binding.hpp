// Module "base.ui.hook": the template hooks. `create` of `ui` becomes the
// hooked create, which rewrites every node of a template tree just before
// the core create: labels and inputs get the platform's font family, and a
// layout given as fractions of the screen gets pixel sizes that follow
// later resolution changes.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_hook(lua_State* L);

}  // namespace framework
