// A started-up script state for benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "client_modules.hpp"
#include "host/headless/control_tree.hpp"
#include "host/headless/disk_files.hpp"
#include "host/headless/launch_args.hpp"
#include "host/headless/loggers.hpp"
#include "host/headless/stand_ins.hpp"
#include "host/headless/virtual_clock.hpp"
#include "host/script_state.hpp"
#include "lua/api.hpp"
#include "lua/boundary.hpp"

namespace bench_support {

struct BenchState {
  // `make_controls` replaces the headless control tree (a host that only
  // counts, so a figure is the framework's own cost); `root` is the file
  // service's root; `kind` the state's kind.
  explicit BenchState(std::function<std::unique_ptr<host::ControlHost>()> make_controls = {},
                      const std::filesystem::path& root = ".", host::StateKind kind = host::StateKind::game)
      : files(root, stand_ins.pump) {
    client::register_modules(registry);
    auto services = stand_ins.services(logs, clock, args, files, kind);
    if (make_controls) services.make_controls = std::move(make_controls);
    state = std::make_unique<host::ScriptState>(services, host::StateInfo{.kind = kind}, registry,
                                                std::vector<std::filesystem::path>{});
    check(state->require("base"));
  }

  void run(const char* code) { check(state->run_string(code)); }

  // Runs the Lua file at `path` (text only) and leaves its value on the
  // stack; throws with Lua's message when it does not load or run.
  void push_file(const char* path) {
    lua_State* L = state->lua();
    if (luaL_loadfilex(L, path, "t") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
      std::string error = lua::error_text(L, -1);
      lua_pop(L, 1);
      throw std::runtime_error(error);
    }
  }

  static void check(const host::Outcome& outcome) {
    if (!outcome.ok) throw std::runtime_error(outcome.error);
  }

  lua_State* L() const { return state->lua(); }

  host::CaptureLogger logs;
  host::VirtualClock clock;
  host::MemoryLaunchArgs args;
  host::StandIns stand_ins;  // before the files, whose flushes answer through its pump
  host::DiskFiles files;
  host::ModuleRegistry registry;
  std::unique_ptr<host::ScriptState> state;
};

// The CPU time of this thread, in seconds: on a busy machine it is what a
// ratio of two timings should compare.
inline double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Reports the time per item under `name`, `items` items per iteration.
inline void per_item(benchmark::State& bench, const char* name, double items) {
  bench.counters[name] = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The yardstick of the ratios: the seconds of one protected call of an
// empty Lua function from native code, timed now over `calls` calls.
inline double bare_call_seconds(BenchState& s, int calls = 200000) {
  s.run("function bench_empty() end");
  lua_State* L = s.L();
  const double start = thread_seconds();
  for (int i = 0; i < calls; ++i) {
    lua_getglobal(L, "bench_empty");
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) lua_pop(L, 1);
  }
  return (thread_seconds() - start) / calls;
}

// Creates the global `template` with `ui.create` and the UI tick that hands
// the batch to the host, then removes it, once per iteration; times the
// creation or the removal (each leaves the other out), per control of the
// `controls` the template makes. The tree's garbage is collected outside
// both timings. `x_bare`: the time per control over one bare protected
// call (`bare_call_seconds`) timed in the same run.
inline void time_create_and_remove(benchmark::State& bench, BenchState& s, bool time_creation,
                                   double controls) {
  double timed = 0;
  for (auto _ : bench) {
    if (!time_creation) bench.PauseTiming();
    double start = thread_seconds();
    s.run("root = ui.create(template) game_events.on_ui_tick(16)");
    if (time_creation) {
      timed += thread_seconds() - start;
      bench.PauseTiming();
    } else {
      bench.ResumeTiming();
    }
    start = thread_seconds();
    s.run("root:remove() root = nil");
    if (!time_creation) {
      timed += thread_seconds() - start;
      bench.PauseTiming();
    }
    s.run("collectgarbage()");
    bench.ResumeTiming();
  }
  per_item(bench, "per_control", controls);
  const double bare = bare_call_seconds(s);  // after the timed loop
  if (bare > 0 && bench.iterations() > 0) {
    bench.counters["x_bare"] = timed / (static_cast<double>(bench.iterations()) * controls) / bare;
  }
}

}  // namespace bench_support
