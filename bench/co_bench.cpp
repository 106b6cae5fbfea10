// One answer to a coroutine waiting in a waiting function, and one promise
// set with one waiting reader, beside a bare coroutine resume/yield pair.
// Each iteration calls one Lua function `step` that does 100 cycles.
#include <benchmark/benchmark.h>

#include "bench_state.hpp"

namespace {

using bench_support::BenchState;

constexpr const char* kBare =
    "local c = coroutine.wrap(function() while true do coroutine.yield() end end)\n"
    "function step() for _ = 1, 100 do c() end end\n";

constexpr const char* kWaiting =
    "local answer\n"
    "local function keep(cb) answer = cb end\n"
    "coroutine.async(function() while true do coroutine.call(keep) end end)\n"
    "function step() for _ = 1, 100 do answer(1) end end\n";

constexpr const char* kPromise =
    "local current\n"
    "coroutine.async(function()\n"
    "  while true do current = base.promise() current:co_get() end\n"
    "end)\n"
    "function step() for _ = 1, 100 do current:set(1) end end\n";

void cycles(benchmark::State& bench, const char* setup) {
  BenchState s;
  s.run(setup);
  lua_State* L = s.L();
  for (auto _ : bench) {
    lua_getglobal(L, "step");
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
      bench.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
  }
  bench.SetItemsProcessed(bench.iterations() * 100);
  if (!s.logs.texts(host::Level::error).empty()) bench.SkipWithError("errors were logged");
}

void BM_BareResumeYieldPair(benchmark::State& bench) { cycles(bench, kBare); }
BENCHMARK(BM_BareResumeYieldPair);

void BM_WaitingFunctionAnswer(benchmark::State& bench) { cycles(bench, kWaiting); }
BENCHMARK(BM_WaitingFunctionAnswer);

void BM_PromiseSetWithOneWaitingReader(benchmark::State& bench) { cycles(bench, kPromise); }
BENCHMARK(BM_PromiseSetWithOneWaitingReader);

}  // namespace
