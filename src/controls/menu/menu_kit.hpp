// What the menu components share: their type handles, the context menu's
// layer and the operations each implementation gives its type.
#pragma once

#include "lua/api.hpp"

namespace controls::menu {

enum class Type { bar, item, width, panel, button };
// Pushes the type handle (the declaring module loaded first).
void push_type(lua_State* L, Type type);

// Pushes a node of `appui_menu_panel` whose data, style, focus and events
// are bound to the creator's bind fields of the same names.
void push_panel_node(lua_State* L);

// Shows the entries of `menu_data` as a context menu in a layer added to
// the top-most control of `parent`'s tree; pushes the layer.
void push_popup(lua_State* L, int parent, int menu_data);
// popup_context_menu (parent, menu_data): as push_popup, returning nothing.
int popup_context_menu(lua_State* L);

extern const luaL_Reg kPanelOperations[];
extern const luaL_Reg kItemOperations[];
extern const luaL_Reg kWidthOperations[];
extern const luaL_Reg kBarOperations[];
extern const luaL_Reg kButtonOperations[];

}  // namespace controls::menu
