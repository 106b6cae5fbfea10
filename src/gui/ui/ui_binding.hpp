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
// template(create function, type name) -> the type's constructor; a name
// already registered is refused ("repeat register ui:" logged, nothing
// returned, the registered type stays).
int register_type(lua_State* L);
// The same for the built-in types' own module, which runs again on hot
// reload: it replaces the type's create function, deliberately and without
// a word. Nothing a script reaches calls it.
int reregister_type(lua_State* L);
}  // namespace ui

}  // namespace framework
