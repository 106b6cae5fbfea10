// The built-in control types against a control host that only counts
// calls: 10,000 controls of mixed types created in one tick, and removed.
#include <benchmark/benchmark.h>

#include "bench_state.hpp"
#include "host/headless/null_controls.hpp"

namespace {

using bench_support::BenchState;

// `tree` is pasted into Lua source as a field of `trees`, so it must be a plain identifier naming
// a function there.
void create_and_remove(benchmark::State& bench, const char* tree, bool time_creation) {
  host::NullControls* null_host = nullptr;
  BenchState s([&null_host] {
    auto made = std::make_unique<host::NullControls>();
    // Taken before the move below empties `made`; the pointer does not own the host, so it is read
    // only while `s` lives.
    null_host = made.get();
    return std::unique_ptr<host::ControlHost>(std::move(made));
  });
  s.push_file(BENCH_TREES);
  // Pops the value `push_file` left on the stack; the next chunk looks it up by this name.
  lua_setglobal(s.L(), "trees");
  // For "mixed" the chunk reads `ui = base.ui template = trees.mixed(ui, 9999)`; Lua needs no
  // separator between the two assignments.
  s.run((std::string("ui = base.ui template = trees.") + tree + "(ui, 9999)").c_str());
  bench_support::time_create_and_remove(bench, s, time_creation, 10000);
  // A plain counter, reported as counted and not divided by iterations.
  bench.counters["host_records"] = static_cast<double>(null_host->counts().created);
}

void BM_CreateMixedControlsInOneTick(benchmark::State& bench) { create_and_remove(bench, "mixed", true); }
BENCHMARK(BM_CreateMixedControlsInOneTick)->Unit(benchmark::kMillisecond);

void BM_RemoveMixedControls(benchmark::State& bench) { create_and_remove(bench, "mixed", false); }
BENCHMARK(BM_RemoveMixedControls)->Unit(benchmark::kMillisecond);

void BM_CreatePanelsInOneTick(benchmark::State& bench) { create_and_remove(bench, "panels", true); }
BENCHMARK(BM_CreatePanelsInOneTick)->Unit(benchmark::kMillisecond);

void BM_RemovePanels(benchmark::State& bench) { create_and_remove(bench, "panels", false); }
BENCHMARK(BM_RemovePanels)->Unit(benchmark::kMillisecond);

}  // namespace
