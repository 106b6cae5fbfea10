// Module "Res/script/common/base/gui/component_opt": copy-on-write
// component classes. The host's template compiler builds the controls of
// such a type from its class record; an instance keeps the compiled type
// and only the prop values that differ from the class's defaults.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_component_opt(lua_State* L);

}  // namespace framework
