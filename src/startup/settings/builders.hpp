// The settings dialog's builders: each takes its arguments from the Lua
// stack, as scripts call them, and returns one template. The dialog's own
// template calls them through `build`.
#pragma once

#include "lua/api.hpp"

namespace startup::settings {

// Calls `builder` with the `arguments` values on top (popped) and leaves its
// template.
void build(lua_State* L, lua_CFunction builder, int arguments);

namespace dialog {
int body(lua_State* L);         // (layout, title bar, content)
int title_bar(lua_State* L);    // (height, text, text alignment, text width)
int content(lua_State* L);      // (layout, items)
int common_button(lua_State* L);  // (text, layout, show key, click key, red dot)
}  // namespace dialog

namespace detail {
int body(lua_State* L);        // (pages)
int page(lua_State* L);        // (show key, modules)
int module(lua_State* L);      // (title art, items, show key)
int item_group(lua_State* L);  // (items, column)
int item(lua_State* L);        // (caption, parts)
int button(lua_State* L);      // (text, click key, image key)
int progress(lua_State* L);    // (click key, value key, disable key, no fill)
int ruler(lua_State* L);       // (texts)
}  // namespace detail

namespace navigation {
int body(lua_State* L);  // (items)
int item(lua_State* L);  // (click key, image key)
int line(lua_State* L);  // ()
}  // namespace navigation

int open_settings_dialog(lua_State* L);
int open_settings_detail(lua_State* L);
int open_settings_navigation(lua_State* L);

}  // namespace startup::settings
