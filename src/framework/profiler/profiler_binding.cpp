/*
 * Gives scripts stopwatches whose whole state lives in the Lua record's fields. Each method loads
 * the fields into a C++ Stopwatch and runs the operation on it, and those that change it store the
 * fields back. Readings come from the state's clock service in milliseconds. push_stopwatch and
 * store_stopwatch let C++ code create and update the same records.
 */
#include "framework/profiler/profiler_binding.hpp"

#include <algorithm>

#include "framework/profiler/stopwatch.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

constexpr const char* kMetatable = "framework.stopwatch";

std::int64_t now(lua_State* L) { return host::ScriptState::of(L).services().clock.system_ms(); }

// A field as whole milliseconds, held within +-2^53 so that the stopwatch's
// sums and differences stay in range whatever a script wrote there; a
// value that is no number reads 0.
std::int64_t integer_field(lua_State* L, const char* name) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 53;
  lua_getfield(L, 1, name);
  int is_integer = 0;
  // Succeeds for integers and for floats or strings with a whole value. Others go on below: 12.7
  // is cut to 12, and a missing field reads 0.
  std::int64_t value = lua_tointegerx(L, -1, &is_integer);
  if (!is_integer) {
    const double number = lua_tonumber(L, -1);
    // Only NaN differs from itself. It and the limits are tested before the cast, because casting
    // a double that is NaN or out of range is undefined.
    value = !(number == number)                        ? 0
            : number >= static_cast<double>(kLimit)    ? kLimit
            : number <= -static_cast<double>(kLimit)   ? -kLimit
                                                       : static_cast<std::int64_t>(number);
  }
  lua_pop(L, 1);
  // Still needed for values that converted directly: an integer 2^60 is cut to 2^53 here.
  return std::clamp(value, -kLimit, kLimit);
}

// The stopwatch record's fields are its state: scripts may read them.
Stopwatch load(lua_State* L) {
  // Any table will do, with or without the metatable. Its `finished` follows Lua truth, so an
  // absent field is false and 0 is true.
  luaL_checktype(L, 1, LUA_TTABLE);
  Stopwatch watch;
  watch.used = integer_field(L, "used");
  watch.last = integer_field(L, "last");
  lua_getfield(L, 1, "finished");
  watch.finished = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return watch;
}

// `record` must not be relative to the top: each push would shift a negative index to another
// slot.
void store(lua_State* L, int record, const Stopwatch& watch) {
  lua_pushinteger(L, watch.used);
  lua_setfield(L, record, "used");
  lua_pushinteger(L, watch.last);
  lua_setfield(L, record, "last");
  lua_pushboolean(L, watch.finished);
  lua_setfield(L, record, "finished");
}

void push_metatable(lua_State* L);

int stopwatch_new(lua_State* L) {
  lua_createtable(L, 0, 3);
  store(L, lua_gettop(L), Stopwatch{});
  push_metatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

// Works on a copy and writes all three fields back. Started at 1000 and finished at 1250, a new
// stopwatch ends with used 250, last 0 and finished true.
template <void (Stopwatch::*op)(std::int64_t)>
int stopwatch_op(lua_State* L) {
  Stopwatch watch = load(L);
  (watch.*op)(now(L));
  store(L, 1, watch);
  return 0;
}

// Counts finished runs only: the run in progress is added when finish is called.
int stopwatch_get_used(lua_State* L) {
  lua_pushinteger(L, load(L).used);
  return 1;
}

int stopwatch_get_elapse(lua_State* L) {
  lua_pushinteger(L, load(L).elapse(now(L)));
  return 1;
}

const luaL_Reg kMethods[] = {
    {"start", lua::fn<stopwatch_op<&Stopwatch::start>>},
    {"finish", lua::fn<stopwatch_op<&Stopwatch::finish>>},
    {"reset", lua::fn<stopwatch_op<&Stopwatch::reset>>},
    {"get_used", lua::fn<stopwatch_get_used>},
    {"get_elapse", lua::fn<stopwatch_get_elapse>},
    {nullptr, nullptr},
};

// Pushes the stopwatches' metatable, made with its methods on first use.
void push_metatable(lua_State* L) {
  // A false answer means the metatable is already complete and on the stack; the methods are added
  // only the first time.
  if (!push_kept_metatable(L, kMetatable)) return;
  lua_newtable(L);
  lua::set_functions(L, kMethods);
  lua_setfield(L, -2, "__index");
}

}  // namespace

void push_stopwatch(lua_State* L, const Stopwatch& watch) {
  lua_createtable(L, 0, 3);
  store(L, lua_gettop(L), watch);
  push_metatable(L);
  lua_setmetatable(L, -2);
}

// The index is made absolute first, because store pushes values before it uses it.
void store_stopwatch(lua_State* L, int record, const Stopwatch& watch) { store(L, lua_absindex(L, record), watch); }

int open_profiler(lua_State* L) {
  // Creates the metatable at load and drops it from the stack; later calls find the kept one.
  push_metatable(L);
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushcfunction(L, lua::fn<stopwatch_new>);
  lua_setfield(L, -2, "new");
  return 1;
}

}  // namespace framework
