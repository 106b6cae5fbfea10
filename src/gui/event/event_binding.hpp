// Control events: the host's input reports in `ui_events`, routed to the
// handlers of each control's `event` record; the per-control subscription
// counts that decide which events the host reports for which control; the
// reshaped events (clicks after a drag or a long click, the long click the
// framework raises itself, drop and throw, focus notices, input text).
#pragma once

#include <span>

#include "lua/api.hpp"

namespace framework {

// Module "base.ui.event": installs the handlers of `ui_events`, the
// control operations `subscribe`, `unsubscribe` and `subscribe_now`,
// `event` and `update_event` of `ui`; leaves `event` on the stack.
int open_ui_event(lua_State* L);

namespace events {

// Subscribes every name the control's `event` record holds (at creation).
void subscribe_handlers(lua_State* L, int control);
// Subscribes one event name, as the control's `subscribe` does.
void subscribe(lua_State* L, int control, const char* name);
// Subscribes the names, as `subscribe` does one by one, for a record its
// create function is making (the host has not heard of it yet).
void subscribe_new(lua_State* L, int control, std::span<const char* const> names);
// Registers at the host every event the control has subscribed (once it is
// created).
void subscribe_now(lua_State* L, int control);
// Releases the control's input state as it is removed: a control under the
// mouse gets its mouse-leave.
void release(lua_State* L, int control);
// Pushes the watcher of a control's bound `event` record: each bound
// handler goes through `update_event`.
void push_event_watcher(lua_State* L, int control);

}  // namespace events

}  // namespace framework
