// The control tree: `ui` of `base`. Template trees become control records
// (Lua tables, also the host's creation records), queued by `create` and
// handed to the control host in one batch by the UI tick ("on_ui_tick" of
// `game_events`); controls are then changed, moved and removed by id.
#pragma once

#include "lua/api.hpp"

namespace framework {

// The control tree module; leaves `ui` on the stack.
int open_ui(lua_State* L);
// The GUI framework's entry: binds, then the control tree.
int open_ui_entry(lua_State* L);

namespace ui {
// template(create function, type name) -> the type's constructor.
int register_type(lua_State* L);
}  // namespace ui

}  // namespace framework
