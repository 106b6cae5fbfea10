// `appui_basic`: the base component of the library's controls (z-index
// counter, event props, proxied props, safe_next, get_root_ui and the
// change-only bind view `change_bind`).
#pragma once

#include "lua/api.hpp"

namespace controls::basic {

// The module's value: the type handle of `appui_basic`.
int open_basic(lua_State* L);

// Pushes the shared event-prop descriptor.
void push_event_prop(lua_State* L);
// Pushes a prop descriptor with the default on top (popped) whose setter
// writes its value to the bind field `field` of the instance at `self`.
void push_proxy_prop(lua_State* L, int self, const char* field);
// Calls the event prop `name` of the instance at `self` with the value on
// top (popped) as its one argument, or with none when `with_record` is false.
void raise_event(lua_State* L, int self, const char* name, bool with_record);
// Pushes the control at the root of the tree holding the instance's
// control, nil without one.
void push_root_ui(lua_State* L, int self);

}  // namespace controls::basic
