// The host's immediate-mode operations as scripts call them, and what the
// facade, the bridge and the older flat module share of them: the state's
// service, names, props built by a props function, and the data tables
// kept per element and per view.
#pragma once

#include <string>

#include "host/immediate_ui.hpp"
#include "lua/api.hpp"

namespace imgui {

// The state's immediate-mode UI; raises where the host has none.
host::ImmediateUi& service(lua_State* L);

// The name at `index`: none (nil), a text or a whole number; raises on
// anything else.
host::ImmediateName name_at(lua_State* L, int index);

// Pushes the data table of an element or a view (made on first use; the
// tables of removed ones are let go first). Pushes nil for key 0.
void push_data(lua_State* L, host::ImmediateKey key);

// Calls the function at `function` with the `count` values from `first`
// and gives the current element the record it returns (nothing when it
// returns anything else).
void apply_props(lua_State* L, int function, int first, int count);

// The host's operations, scripts' arguments in order.
int begin_view(lua_State* L);
int end_view(lua_State* L);
int begin_ui(lua_State* L);
int end_ui(lua_State* L);
int props(lua_State* L);
int props2(lua_State* L);
int state(lua_State* L);
int data(lua_State* L);
int view_state(lua_State* L);
int view_data(lua_State* L);
int ui_get_rect(lua_State* L);

// Sets the host's operations (without `props2` and `ui_get_rect` when
// `older`) and the nine shorthands in the table on top.
void set_operations(lua_State* L, bool older);

}  // namespace imgui
