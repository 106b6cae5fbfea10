// Module "base.timer": millisecond timers on the frame clock, the
// next-frame queue and the frame handler that orders one frame.
#pragma once

#include <cstdint>

#include "lua/api.hpp"

namespace framework {

int open_timer(lua_State* L);

namespace timers {

// Makes a one-shot timer of `ms` milliseconds (at least 1) for the function
// at `callback` and pushes it (what base.wait does).
void push_wait(lua_State* L, double ms, int callback);
// Makes a repeating timer of `ms` milliseconds (at least 1, else it raises
// as base.loop does) for the function at `callback` and pushes it.
void push_loop(lua_State* L, double ms, int callback);
// Removes the timer at `timer` (what its `remove` does); anything that is
// not a timer is left alone.
void remove(lua_State* L, int timer);
// Re-arms the running timer at `timer` with its full period counted from
// now (what its `restart` does); anything else is left alone.
void restart(lua_State* L, int timer);
// Pauses the timer at `timer` (what its `pause` does); anything else is
// left alone.
void pause(lua_State* L, int timer);
// The frame clock's millisecond counter (what base.clock gives).
std::int64_t now(lua_State* L);

// The module's functions, for native callers (push and call them):
// base.wait (ms, callback) -> a one-shot timer; base.next (callback).
int wait(lua_State* L);
int next(lua_State* L);

}  // namespace timers

}  // namespace framework
