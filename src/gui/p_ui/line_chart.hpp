// The older set's line chart: module "Res/script/common/base/p_ui/line_chart",
// which registers the type `line_chart` with the registry and gives the
// control's definition.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_p_ui_line_chart(lua_State* L);

}  // namespace framework
