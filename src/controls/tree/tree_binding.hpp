// The recursive tree: `appui_tree`, its node `appui_tree_node` and the
// default row content `appui_tree_content`, declared together by one module
// (so that each refers to the others) and given their operations by a
// second; and the icon tree with its row content.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The declaring module: {appui_tree, appui_tree_node, appui_tree_content},
// the three type handles on `appui_basic`, without operations yet.
int open_tree_class(lua_State* L);
// The defining module: the same set, each type with its operations.
int open_tree(lua_State* L);
// The icon tree's module: the type handle of `appui_icon_tree`.
int open_icon_tree(lua_State* L);

}  // namespace controls
