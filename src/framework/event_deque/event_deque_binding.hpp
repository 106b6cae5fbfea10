// Waiting queues: a double-ended queue and a queue whose readers can wait
// for the next element with a callback or inside a coroutine, with a
// time-out on the frame clock.
#pragma once

#include "lua/api.hpp"

namespace framework {

// Pushes a new, empty, open waiting queue (no element is ever pushed by
// the caller's kind of use: promises keep their readers in one).
void push_new_event_queue(lua_State* L);

// Registers the function at `callback` as a waiting reader of the waiting
// queue at `container`, timed out after the value at `timeout` when it is
// present and not false. The container must be empty and open.
void event_queue_wait(lua_State* L, int container, int timeout, int callback);

// Closes the waiting queue at `container` without clean-up: every waiting
// reader is answered (absent, "closed"), oldest first, each under a guard.
void event_queue_close(lua_State* L, int container);

// Module "Res/script/common/base/event_deque".
int open_event_deque(lua_State* L);

}  // namespace framework
