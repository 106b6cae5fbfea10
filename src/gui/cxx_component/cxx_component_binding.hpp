// Module "Res/script/common/base/gui/cxx_component/ui_element": native
// control classes over the host's per-type control libraries. A class's
// instances hold the host object in element 0 and read and write host
// properties as fields (the library's functions first, then its getters
// "get_<name>"; writes through its setters "set_<name>", others ignored).
// The module gives the class over the panel library.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_ui_element(lua_State* L);

}  // namespace framework
