// Double-ended queues and first-in first-out queues. A container is a
// record that holds its elements at the positions `_front` + 1 to
// `_back` - 1 of itself; both ends move, nothing is ever shifted.
#pragma once

#include "lua/api.hpp"

namespace framework {

enum class End { front, back };

// Pushes a new, empty, open double-ended queue or queue.
void push_new_deque(lua_State* L);
void push_new_queue(lua_State* L);

// Operations on the container at `container`.
lua_Integer deque_length(lua_State* L, int container);
bool deque_closed(lua_State* L, int container);
// Stores the value on top (popped) at that end; raises "deque has closed"
// once the container is closed.
void deque_push(lua_State* L, int container, End end);
// Removes the element at that end and pushes it; false (nothing pushed)
// when the container is empty.
bool deque_take(lua_State* L, int container, End end);
// Pushes the element at that end without removing it; nil when empty.
void deque_peek(lua_State* L, int container, End end);
// Marks the container closed; with a true `clean` (at index `clean`, 0 for
// none) removes every element from that end, calling a function `clean`
// with each present one under an error guard.
void deque_close(lua_State* L, int container, int clean, End from);

// Module "Res/script/common/base/deque".
int open_deque(lua_State* L);

}  // namespace framework
