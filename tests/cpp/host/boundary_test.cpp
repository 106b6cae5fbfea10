// The native boundary: our exceptions become Lua errors, Lua's unwinding
// runs destructors and passes through, and coroutines suspend inside native
// functions that call Lua.
#include <stdexcept>

#include "lua/boundary.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// Counts across all guards, so a test that reads it has to set it to 0 first.
int destroyed = 0;
struct Guard {
  ~Guard() { ++destroyed; }
};

int throws_ours(lua_State*) { throw std::runtime_error("native failure"); }

int calls_error(lua_State* L) {
  // Alive when `luaL_error` leaves the function. Its destructor runs only if Lua unwinds the C++
  // stack; a plain `longjmp` would skip it.
  Guard guard;
  return luaL_error(L, "lua failure");
}

// twice(f, ...): calls f and doubles its result; f may yield.
int twice_finish(lua_State* L, int, lua_KContext) {
  lua_pushinteger(L, 2 * luaL_checkinteger(L, -1));
  return 1;
}
// The function itself takes one stack slot, so the argument count is one less than the top.
int twice(lua_State* L) { return lua::call<twice_finish>(L, lua_gettop(L) - 1, 1, 0); }

// status_of(f): calls f protected and returns "ok" or the error text.
int status_finish(lua_State* L, int status, lua_KContext) {
  // After a yield, a call that ended well arrives here as `LUA_YIELD` instead of `LUA_OK`. With
  // any other status the error value is already on top and is returned as it is.
  if (status == LUA_OK || status == LUA_YIELD) lua_pushstring(L, "ok");
  return 1;
}
int status_of(lua_State* L) { return lua::pcall<status_finish>(L, 0, 0, 0, 0); }

void add_natives(host::ModuleRegistry&) {}

struct BoundaryTest : ::testing::Test {
  BoundaryTest() {
    lua_State* L = state.L();
    lua::push<throws_ours>(L);
    lua_setglobal(L, "throws_ours");
    lua::push<calls_error>(L);
    lua_setglobal(L, "calls_error");
    lua::push<twice>(L);
    lua_setglobal(L, "twice");
    lua::push<status_of>(L);
    lua_setglobal(L, "status_of");
  }
  TestState state{{.add_modules = add_natives}};
};

TEST_F(BoundaryTest, OurExceptionBecomesALuaErrorWithPosition) {
  state.run("ok, err = pcall(function() throws_ours() end)");
  EXPECT_EQ(state.eval("ok"), "false");
  EXPECT_EQ(state.eval("err"), "(test):1: native failure");
}

TEST_F(BoundaryTest, LuaErrorUnwindsNativeFramesRunningDestructors) {
  destroyed = 0;
  state.run("ok, err = pcall(calls_error)");
  // No position here: `calls_error` is called directly by `pcall`, which has no Lua line to
  // report.
  EXPECT_EQ(state.eval("err"), "lua failure");
  EXPECT_EQ(destroyed, 1);
}

TEST_F(BoundaryTest, CoroutineSuspendsInsideNativeCallAndResumes) {
  // The first resume sets x to 10 and stops at 'waiting'. The second makes the yield return 5, so
  // the inner function gives 5 + 10 = 15, which the continuation doubles to 30.
  state.run(R"(
    co = coroutine.create(function(x)
      return twice(function(y) return coroutine.yield('waiting') + y end, x)
    end)
    ok1, first = coroutine.resume(co, 10)
    ok2, second = coroutine.resume(co, 5)
  )");
  EXPECT_EQ(state.eval("first"), "waiting");
  EXPECT_EQ(state.eval("ok2"), "true");
  EXPECT_EQ(state.eval("second"), "30");
  EXPECT_EQ(state.eval("coroutine.status(co)"), "dead");
}

TEST_F(BoundaryTest, ProtectedNativeCallSeesErrorRaisedAfterResume) {
  // Level 0 keeps a position out of the message. The error is caught by `status_of` and returned
  // as an ordinary result, so the resume itself succeeds.
  state.run(R"(
    co = coroutine.create(function()
      return status_of(function() coroutine.yield() error('late', 0) end)
    end)
    coroutine.resume(co)
    ok, result = coroutine.resume(co)
  )");
  EXPECT_EQ(state.eval("ok"), "true");
  EXPECT_EQ(state.eval("result"), "late");
}

}  // namespace
