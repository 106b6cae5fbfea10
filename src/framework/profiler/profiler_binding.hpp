#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/profiler": `new` makes a stopwatch record.
int open_profiler(lua_State* L);
struct Stopwatch;
// Pushes a stopwatch record holding `watch` (its fields and methods as
// `new` gives them).
void push_stopwatch(lua_State* L, const Stopwatch& watch);
// Writes `watch` into the stopwatch record at `record`.
void store_stopwatch(lua_State* L, int record, const Stopwatch& watch);
}  // namespace framework
