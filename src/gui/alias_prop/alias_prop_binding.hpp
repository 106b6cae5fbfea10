// Module "Res/script/common/base/gui/alias_prop": an alias prop is a
// component property without a value of its own that stands for a property
// of some of the component's parts, kept in step both ways through a
// two-way bind. An alias definition is the parsed selector elements with a
// `build` operation, which each instance runs once.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_alias_prop(lua_State* L);

}  // namespace framework
