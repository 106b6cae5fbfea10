// The boundary between native code and Lua.
//
// Every native function that Lua can call is entered through `fn<F>` (or
// `closure`): the body runs, an exception of ours (anything derived from
// std::exception) is caught there and raised as a Lua error. Lua's own
// unwinding (its errors and yields, thrown as a private non-std type by the
// C++ build of Lua) passes through untouched: nothing here catches it.
//
// Native functions that call Lua code which may yield use `call`/`pcall`
// with a finishing routine: the routine runs right after the call returns,
// or as the continuation when the callee yielded and the coroutine was
// resumed later. The routine must keep what it needs on the Lua stack or in
// the context value, never in C++ locals of the caller.
#pragma once

#include <stdexcept>
#include <string>

#include "lua/api.hpp"

namespace lua {

// An error raised by native code; the boundary turns it into a Lua error
// whose message carries the position of the calling script.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Pushes `message` (prefixed with the caller's position) and raises it.
[[noreturn]] void raise(lua_State* L, const std::string& message);

// The text of the error value at `index`, safe to take anywhere, outside a
// protected call too: a text or a number as it is (no metamethod of the
// string type runs), any other value through `tostring` under a protected
// call of its own, or "(error object is a T value)" when that raises or
// gives no text.
std::string error_text(lua_State* L, int index);

template <lua_CFunction F>
int entry(lua_State* L) {
  std::string message;
  try {
    return F(L);
  } catch (const std::exception& e) {
    message = e.what();
  }
  raise(L, message);
}

template <lua_KFunction K>
int continuation(lua_State* L, int status, lua_KContext ctx) {
  std::string message;
  try {
    return K(L, status, ctx);
  } catch (const std::exception& e) {
    message = e.what();
  }
  raise(L, message);
}

// The guarded entry of a native function, for luaL_Reg tables and pushes.
template <lua_CFunction F>
inline constexpr lua_CFunction fn = &entry<F>;

template <lua_CFunction F>
void push(lua_State* L, int upvalues = 0) {
  lua_pushcclosure(L, fn<F>, upvalues);
}

// Calls the function below the `nargs` arguments on top of the stack, then
// returns `Finish(L, LUA_OK, ctx)`. A yield inside the callee suspends the
// coroutine through this native frame; on resume Lua calls Finish instead.
template <lua_KFunction Finish>
int call(lua_State* L, int nargs, int nresults, lua_KContext ctx) {
  lua_callk(L, nargs, nresults, ctx, &continuation<Finish>);
  return Finish(L, LUA_OK, ctx);
}

// As `call`, protected: Finish receives the call's status (LUA_OK, LUA_YIELD
// after a resume, or an error status with the error value on top).
template <lua_KFunction Finish>
int pcall(lua_State* L, int nargs, int nresults, int msgh, lua_KContext ctx) {
  const int status = lua_pcallk(L, nargs, nresults, msgh, ctx, &continuation<Finish>);
  return Finish(L, status, ctx);
}

// Finishing routines of native functions whose call is their last step:
// `no_results` returns nothing; `results_above` returns every value above
// the first `ctx` slots of the frame.
inline int no_results(lua_State*, int, lua_KContext) { return 0; }
inline int results_above(lua_State* L, int, lua_KContext ctx) {
  return lua_gettop(L) - static_cast<int>(ctx);
}

// Sets each function of a null-terminated luaL_Reg list in the table on top.
inline void set_functions(lua_State* L, const luaL_Reg* functions) {
  luaL_setfuncs(L, functions, 0);
}

}  // namespace lua
