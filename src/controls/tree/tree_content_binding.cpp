// The row contents of the recursive tree: the default one (the node's text
// alone) and the icon tree's (type icon, text, assist text and an "add"
// icon), and the icon tree, a tree whose rows use the latter.
#include <string_view>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/tree/tree_binding.hpp"
#include "controls/tree/tree_kit.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::tree {

namespace {

using framework::push_raw;

// Builds the tree's two row contents and the icon tree that uses the second of them. A content's
// props bring data, open and status in from its tree node; their setters turn these into named
// bind values, and the template's controls are bound to those names, so setters and templates must
// agree on them. The add icon's click travels the other way, from content to node to tree. The two
// constants serve by address alone, as keys under which type handles are kept, and the content's
// handle must be kept before the icon tree's define asks for it.
const char kIconContent = 0, kIconTree = 0;

// The content's status: 0 none or other, 1 selected, 2 hover.
int status_of(lua_State* L, int self) {
  // Anything but the two known strings gives 0, including nil and the "default" a node may write.
  // The view points into the Lua string, so it is compared before the pop.
  kit::push_prop(L, self, "status");
  int status = 0;
  if (lua_type(L, -1) == LUA_TSTRING) {
    const std::string_view s = lua_tostring(L, -1);
    status = s == "selected" ? 1 : s == "hover" ? 2 : 0;
  }
  lua_pop(L, 1);
  return status;
}

// Pushes data[key] of the content's node table (nil without one).
void push_field(lua_State* L, int self, const char* key) {
  // Both branches leave exactly one value, so a caller can pop or write it without asking whether
  // there was a table.
  kit::push_prop(L, self, "data");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, key);
    lua_remove(L, -2);
  } else {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}

// ---- the default content -------------------------------------------------------

void plain_theme(lua_State* L, int self) {
  select::push_theme(L, "font_size_regular");
  kit::write_change(L, self, "font_size");
  select::push_theme(L, status_of(L, self) != 0 ? "background_color" : "font_color_primary");
  kit::write_change(L, self, "text_color");
}

void plain_data(lua_State* L, int self) {
  push_field(L, self, "text");
  kit::write_change(L, self, "text");
}

// The node binds data, open and status on whatever content it makes, so open is declared here even
// though a text-only row has nothing to update for it and gets no setter.
int plain_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 4);
  const int props = lua_gettop(L);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "data", lua::fn<kit::setter_running<plain_data>>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "open", nullptr);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "status", lua::fn<kit::setter_running<plain_theme>>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "tree_node", nullptr);
  lua_setfield(L, 1, "props");
  kit::node(L, "label");
  lua_pushstring(L, "appui_tree_content");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  select::set_sides(L, "margin", 3, 3, 3, 3);
  kit::set_text_in(L, "font", "align", "left");
  // The last argument of each call is a name that plain_data or plain_theme writes; a rename has
  // to be made on both sides.
  kit::bind_to(L, "text", "text");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "text_color");
  lua_setfield(L, 1, "template");
  return 0;
}

// ---- the icon content ----------------------------------------------------------------

void set_type_icon(lua_State* L, int self) {
  self = lua_absindex(L, self);
  // The node's own icon wins, then its type, which serves as the icon's name itself. No type, or
  // "folder", becomes an open and close pair: type "file" shows "file", while a missing type on an
  // open node shows "folder_open".
  push_field(L, self, "icon");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    push_field(L, self, "type");
    if (lua_isnil(L, -1) || (lua_type(L, -1) == LUA_TSTRING && std::string_view(lua_tostring(L, -1)) == "folder")) {
      lua_pop(L, 1);
      lua_createtable(L, 0, 2);
      lua_pushstring(L, "folder_open");
      lua_setfield(L, -2, "open");
      lua_pushstring(L, "folder_close");
      lua_setfield(L, -2, "close");
    }
  }
  // An icon given by the node may be such a pair too, so both origins are resolved here by the
  // open state.
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, kit::prop_flag(L, self, "open") ? "open" : "close");
    lua_remove(L, -2);
  }
  kit::write_change(L, self, "type_icon");
}

void icon_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const int status = status_of(L, self);
  select::push_theme(L, "font_size_regular");
  // Each write takes its value off the stack, so a copy is needed to serve two names from one
  // lookup.
  lua_pushvalue(L, -1);
  kit::write_change(L, self, "font_size");
  kit::write_change(L, self, "assist_size");
  select::push_theme(L, "font_line_height_regular");
  kit::write_change(L, self, "line_height");
  // A custom colour holds in every status. Without one, only selection changes the text; hover
  // recolours the icons but leaves the text in font_color_primary.
  push_field(L, self, "custom_text_color");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    select::push_theme(L, status == 1 ? "background_color1" : "font_color_primary");
  }
  kit::write_change(L, self, "text_color");
  select::push_theme(L, "font_color_secondary");
  kit::write_change(L, self, "assist_color");
  const char* primary = status == 1 ? "background_color1" : status == 2 ? "background_color" : "icon_color_primary";
  const char* secondary =
      status == 1 ? "background_color1" : status == 2 ? "background_color" : "icon_color_secondary";
  select::push_theme(L, primary);
  kit::write_change(L, self, "icon_color");
  select::push_theme(L, secondary);
  kit::write_change(L, self, "icon_color_secondary");
  push_field(L, self, "show_add_icon");
  // Needs both the node's own flag and an active row: with show_add_icon true, "hover" gives the
  // "add" icon and "default" an empty name.
  const bool add = status != 0 && lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  lua_pushstring(L, add ? "add" : "");
  kit::write_change(L, self, "add_icon");
}

void icon_data(lua_State* L, int self) {
  self = lua_absindex(L, self);
  set_type_icon(L, self);
  push_field(L, self, "text");
  kit::write_change(L, self, "text");
  push_field(L, self, "assist_text");
  // Only a non-empty string counts. A number fails the type test, so an assist_text of 5 hides the
  // label just as nil does.
  const bool shown = lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) >= 1;
  if (!shown) {
    lua_pop(L, 1);
    lua_pushstring(L, "");
  }
  kit::write_change(L, self, "assist_text");
  lua_pushboolean(L, shown);
  kit::write_change(L, self, "assist_show");
  // The theme step also reads custom_text_color and show_add_icon from the data, so new data has
  // to run it again.
  icon_theme(L, self);
}

// The add icon's click, (button): the tree's on_add_icon_click, then the
// click goes on to the row.
int add_clicked(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  kit::push_prop(L, self, "tree_node");
  const int node = lua_gettop(L);
  if (!lua_istable(L, node)) return 0;
  kit::push_prop(L, node, "tree");
  const int tree = lua_gettop(L);
  if (!lua_istable(L, tree)) return 0;
  lua_createtable(L, 0, 3);
  kit::push_prop(L, self, "data");
  lua_setfield(L, -2, "data");
  kit::push_prop(L, node, "parent");
  // A top-level node has the tree as its parent; it reports parent_data as false, since storing
  // nil would leave the key out of the event's table.
  if (lua_rawequal(L, -1, tree) || !lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushboolean(L, 0);
  } else {
    kit::push_prop(L, -1, "data");
    lua_remove(L, -2);
  }
  lua_setfield(L, -2, "parent_data");
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "mouse");
  basic::raise_event(L, tree, "on_add_icon_click", true);
  return 0;
}

// The three strings are names of bind values, not an icon or colours. The node stays on the stack
// for the caller to extend before add_child.
void push_mini_icon(lua_State* L, const char* icon, const char* primary, const char* secondary) {
  kit::library_node(L, module_names::icon);
  lua_pushstring(L, "mini");
  lua_setfield(L, -2, "size");
  kit::bind_props(L, {{"icon", icon}, {"color", primary}, {"color_secondary", secondary}});
}

void push_text_label(lua_State* L, const char* name, const char* text, const char* colour, const char* size) {
  kit::node(L, "label");
  lua_pushstring(L, name);
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "width", -1);
  kit::bind_to(L, "layout.height", "line_height");
  select::set_sides(L, "margin", 0, 0, 5, 0);
  kit::set_text_in(L, "font", "align", "left");
  kit::set_text_in(L, "font", "overflow", "ellipsis");
  kit::bind_to(L, "text", text);
  kit::bind_to(L, "font.color", colour);
  kit::bind_to(L, "font.size", size);
}

int icon_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 4);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "open", lua::fn<kit::setter_running<set_type_icon>>);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "data", lua::fn<kit::setter_running<icon_data>>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "status", lua::fn<kit::setter_running<icon_theme>>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "tree_node", nullptr);
  lua_setfield(L, 1, "props");

  kit::node(L, "panel");
  lua_pushstring(L, "appui_icon_tree_content");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_text_in(L, "layout", "row_content", "start");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  push_mini_icon(L, "type_icon", "icon_color", "icon_color_secondary");
  kit::add_child(L);
  kit::node(L, "panel");  // the texts share the remaining width
  select::set_static(L);
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_text_in(L, "layout", "row_content", "start");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::bind_to(L, "layout.height", "line_height");
  push_text_label(L, "icon_tree_text", "text", "text_color", "font_size");
  kit::add_child(L);
  push_text_label(L, "icon_tree_assist", "assist_text", "assist_color", "assist_size");
  kit::bind_to(L, "show", "assist_show");
  kit::add_child(L);
  // The add_child before put the assist label into the texts' panel; this one puts that finished
  // panel into the row.
  kit::add_child(L);
  push_mini_icon(L, "add_icon", "icon_color", "icon_color_secondary");
  lua_pushstring(L, "icon_tree_add");
  lua_setfield(L, -2, "name");
  select::set_handler(L, 1, "event", "on_click", lua::fn<add_clicked>);
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kIconContentOperations[] = {
    {"define", lua::fn<icon_define>},
    {"init", lua::fn<kit::themed_init<icon_theme>>},
    {"set_theme", lua::fn<kit::operation<icon_theme>>},
    {"set_type_icon", lua::fn<kit::operation<set_type_icon>>},
    {nullptr, nullptr},
};

// ---- the icon tree ---------------------------------------------------------------

int icon_tree_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // Must come first, as the props table fetched below is there only after it. What it leaves on
  // the stack is dropped, and tree_content is then set to the icon content, from which each node
  // builds its row.
  tree_define(L);
  lua_settop(L, 1);
  lua_getfield(L, 1, "props");
  const int props = lua_gettop(L);
  framework::push_kept(L, &kIconContent);
  kit::add_prop(L, 1, props, "tree_content", nullptr);
  basic::push_event_prop(L);
  lua_setfield(L, props, "on_add_icon_click");
  return 0;
}

const luaL_Reg kIconTreeOperations[] = {
    {"define", lua::fn<icon_tree_define>},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg kContentOperations[] = {
    {"define", lua::fn<plain_define>},
    {"init", lua::fn<kit::themed_init<plain_theme>>},
    {"set_theme", lua::fn<kit::operation<plain_theme>>},
    {nullptr, nullptr},
};

}  // namespace controls::tree

namespace controls {

int open_icon_tree(lua_State* L) {
  // Later calls return the kept handle, so neither type is declared twice.
  if (framework::push_kept(L, &tree::kIconTree)) return 1;
  auto& state = host::ScriptState::of(L);
  state.load_module(L, module_names::basic);
  kit::declare(L, "appui_icon_tree_content", lua_gettop(L), tree::kIconContentOperations);
  framework::keep(L, &tree::kIconContent);
  lua_pop(L, 2);
  state.load_module(L, module_names::tree);
  lua_getfield(L, -1, "appui_tree");
  kit::declare(L, "appui_icon_tree", lua_gettop(L), tree::kIconTreeOperations);
  framework::keep(L, &tree::kIconTree);
  // The stack holds the tree module's set, appui_tree and the new handle. The handle takes the
  // set's place, and the pop then drops appui_tree, leaving the one result.
  lua_replace(L, -3);
  lua_pop(L, 1);
  return 1;
}

}  // namespace controls
