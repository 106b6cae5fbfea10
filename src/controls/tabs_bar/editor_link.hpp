// What the tab strip reaches of the editor host: the undo history, the
// roots of dock areas, and the editor's making of tab strips, which it
// drives through the methods of a script proxy. Every call the editor
// makes into the state is guarded, and none reaches a state that has ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lua/api.hpp"

namespace controls::editor {

// Whether the state runs inside the editor host.
bool present(lua_State* L);

// Appends the undo record `name` with the data text and the functions at
// `undo` and `redo` as its actions (each called with no arguments; a true
// result counts as acted). Nothing without the editor host.
void append_undo(lua_State* L, std::string_view name, std::string_view data, int undo, int redo);

// The root control of a dock area, or nothing (always without the host).
std::optional<std::string> dock_area_root(lua_State* L, std::string_view dock_area_id);

// Hands the editor host the maker of tab strips: the function at `make`
// is called with a dock area id and gives the proxy, whose methods
// `set_position`, `set_size`, `add_title`, `remove_title`, `select_title`,
// `reset` and `destroy` the editor then calls. Nothing without the host.
void provide_tab_strips(lua_State* L, int make);

// Registers the function at `handler` with the editor context's event
// manager for the mouse wheel: each step calls it, guarded, with (amount,
// buttons, qualifiers, window). Pushes a handle whose `remove()` withdraws
// it (nil without the host); what is left is withdrawn when the state ends.
void push_wheel_handler(lua_State* L, int handler);

// The editor's code of the left mouse button; 1 without the host.
int left_button(lua_State* L);

}  // namespace controls::editor
