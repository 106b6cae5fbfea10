// Module "Res/script/common/base/gui/package": loads a map's editor pages
// from the folder of the map open in the editor (the editor host reports
// it), each page's scripts running with the page environment.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_page_package(lua_State* L);

}  // namespace framework
