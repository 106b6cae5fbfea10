// Coroutine helpers: waiting functions over callback-style operations,
// starting coroutines with error logging, sleeping on the frame clock.
#pragma once

#include "lua/api.hpp"

namespace framework {

// The waiting call: with the stack [operation, arguments...], calls the
// operation with the arguments and a completion callback, and returns the
// callback's values: at once when it ran before the operation returned,
// otherwise after suspending the running coroutine until it runs. Use it as
// the return expression of a native function.
int await_call(lua_State* L);

// The waiting functions of base.co, for native callers in a coroutine
// (call them with a continuation): sleep (ms) and sleep_one_frame ().
int co_sleep(lua_State* L);
int co_sleep_one_frame(lua_State* L);

// Replaces the callback-style operation on top of the stack with its
// waiting function (what co_wrap gives).
void wrap_waiting(lua_State* L);

// Starts the function below the `nargs` arguments on top of the stack as a
// new coroutine and runs it to its first suspension or its end; an error
// on the way is logged. Pops the function and the arguments.
void start_coroutine(lua_State* L, int nargs);

// Module "Res/script/common/base/co".
int open_co(lua_State* L);

}  // namespace framework
