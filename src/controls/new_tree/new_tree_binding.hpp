// The virtualised tree of the desktop editor: `appui_new_tree` and its row
// `appui_new_tree_component`. Both modules define their component only
// when the state runs inside the editor host; elsewhere each gives false.
#pragma once

#include "lua/api.hpp"

namespace controls {

int open_new_tree(lua_State* L);
int open_new_tree_component(lua_State* L);

}  // namespace controls
