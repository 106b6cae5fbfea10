// The host's call of a guarded callback against its call of the same Lua
// function stored bare (a bare protected call with a traceback handler).
#include <benchmark/benchmark.h>

#include "bench_state.hpp"

namespace {

using bench_support::BenchState;

constexpr const char* kSetup =
    "local n = 0\n"
    "local function count(x) n = n + x return n end\n"
    "game_events.guarded = count\n"
    "game_events.bare = function() end\n"
    "game_events.bare = count\n";

void host_calls(benchmark::State& bench, const char* name) {
  BenchState s;
  s.run(kSetup);
  for (auto _ : bench) {
    if (!s.state->callback("game_events", name, 1).ok) bench.SkipWithError("call failed");
  }
  if (s.state->escaped_errors() != 0) bench.SkipWithError("errors escaped");
}

void BM_HostCallsBareFunction(benchmark::State& bench) { host_calls(bench, "bare"); }
BENCHMARK(BM_HostCallsBareFunction);

void BM_HostCallsGuardedCallback(benchmark::State& bench) { host_calls(bench, "guarded"); }
BENCHMARK(BM_HostCallsGuardedCallback);

}  // namespace
