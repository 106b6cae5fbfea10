// What the tree's three components share: the type handles, the writes of
// one row's prop through the bind, the node's operations that the tree
// calls and the tree's operations that its nodes call.
#pragma once

#include "lua/api.hpp"

namespace controls::tree {

// Pushes the type handle of `appui_tree`, `appui_tree_node` or
// `appui_tree_content` (the declaring module loaded first).
enum class Type { tree, node, content };
void push_type(lua_State* L, Type type);

// Pushes the theme colour the tree's `style` names.
void push_style_colour(lua_State* L, int tree);

// ---- the node ----------------------------------------------------------------
extern const luaL_Reg kNodeOperations[];
void node_set_status(lua_State* L, int node, const char* status);
void node_set_open(lua_State* L, int node, bool open);
// The node's own flag of being open.
bool node_open(lua_State* L, int node);

// ---- the tree ----------------------------------------------------------------
extern const luaL_Reg kTreeOperations[];
// The tree's `define`, which the icon tree runs first with its own content.
int tree_define(lua_State* L);
void tree_press(lua_State* L, int tree, int node, int mouse);
void tree_click(lua_State* L, int tree, int node, int mouse);
void tree_double_click(lua_State* L, int tree, int node);
void tree_icon_click(lua_State* L, int tree, int node, int mouse);
void tree_enter(lua_State* L, int tree, int node);
void tree_leave(lua_State* L, int tree, int node);
// A click without a mouse: selection, then on_node_click.
void tree_select_clicked(lua_State* L, int tree, int node);
// Pushes the node's table and its parent's (nil for a top-level node).
void push_node_data(lua_State* L, int node);
// Whether `node` is the tree's selected node.
bool is_selected(lua_State* L, int tree, int node);

// ---- the contents ------------------------------------------------------------
extern const luaL_Reg kContentOperations[];

// Walk bounds for the caller's node tables.
inline constexpr int kDeepestNodes = 200;

}  // namespace controls::tree
