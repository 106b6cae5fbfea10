// Timers, event notification and idle frames, beside the cost of a bare
// protected Lua call measured in the same run. Compare the per-timer and
// per-handler counters ("timer", "handler", seconds each) with "call", and
// the one-shot timers with the same load kept in script tables alone.
#include <benchmark/benchmark.h>

#include "bench_state.hpp"

namespace {

using bench_support::BenchState;
using bench_support::per_item;

// One protected call of an empty Lua function from native code.
void BM_BareProtectedCall(benchmark::State& bench) {
  BenchState s;
  s.run("function empty() end");
  lua_State* L = s.L();
  for (auto _ : bench) {
    lua_getglobal(L, "empty");
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) bench.SkipWithError("call failed");
  }
  per_item(bench, "call", 1);
}
BENCHMARK(BM_BareProtectedCall);

// Calls the frame clock's "on_tick" directly, as the frame handler does.
void tick(BenchState& s, double ms) {
  if (!s.state->callback("game_events", "on_tick", ms).ok) throw std::runtime_error("tick failed");
}

// Per iteration: the script's `arm` (n) makes 100,000 timers, then
// `step` runs 1,000 times; reports the time per timer.
template <class Step>
void arm_and_step(benchmark::State& bench, BenchState& s, Step step) {
  constexpr int kTimers = 100000;
  lua_State* L = s.L();
  for (auto _ : bench) {
    lua_getglobal(L, "arm");
    lua_pushinteger(L, kTimers);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) bench.SkipWithError("arming failed");
    for (int ms = 0; ms < 1000; ++ms) step();
  }
  per_item(bench, "timer", kTimers);
}

// 100,000 one-shot timers spread over 1,000 ms, armed from a script loop,
// then fired by 1,000 steps of 1 ms.
void BM_OneShotTimers(benchmark::State& bench) {
  BenchState s;
  s.run(
      "local wait = base.wait\n"
      "local function body() end\n"
      "function arm(n) for i = 1, n do wait(i % 1000, body) end end\n");
  arm_and_step(bench, s, [&] { tick(s, 1); });
}
BENCHMARK(BM_OneShotTimers)->Unit(benchmark::kMillisecond);

// The floor of the load above: the same 100,000 records (callback, period
// and a metatable) kept in plain script lists by due millisecond, each
// called with its record when its millisecond comes, stepped 1,000 times
// from native code. What a timer costs beyond this is the native table's.
void BM_OneShotTimersInScript(benchmark::State& bench) {
  BenchState s;
  s.run(
      "local meta = {__index = {}}\n"
      "local lists, now = {}, 0\n"
      "local function body() end\n"
      "function arm(n)\n"
      "  for i = 1, n do\n"
      "    local period = i % 1000 < 1 and 1 or i % 1000\n"
      "    local list = lists[now + period]\n"
      "    if not list then list = {} lists[now + period] = list end\n"
      "    list[#list + 1] = setmetatable({on_timer = body, timeout = period}, meta)\n"
      "  end\n"
      "end\n"
      "function step()\n"
      "  now = now + 1\n"
      "  local list = lists[now]\n"
      "  if not list then return end\n"
      "  lists[now] = nil\n"
      "  for i = 1, #list do local t = list[i] t.on_timer(t) end\n"
      "end\n");
  lua_State* L = s.L();
  arm_and_step(bench, s, [&] {
    lua_getglobal(L, "step");
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) bench.SkipWithError("step failed");
  });
}
BENCHMARK(BM_OneShotTimersInScript)->Unit(benchmark::kMillisecond);

// 10,000 repeating timers of 1 to 50 ms over 1,000 frames of 16 ms; the
// counter is per run of a timer.
void BM_RepeatingTimers(benchmark::State& bench) {
  BenchState s;
  s.run(
      "runs = 0\n"
      "local function body() runs = runs + 1 end\n"
      "for i = 1, 10000 do base.loop(1 + i % 50, body) end\n");
  for (auto _ : bench) {
    for (int frame = 0; frame < 1000; ++frame) tick(s, 16);
  }
  lua_getglobal(s.L(), "runs");
  const double runs = lua_tonumber(s.L(), -1);
  lua_pop(s.L(), 1);
  bench.counters["timer"] =
      benchmark::Counter(runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RepeatingTimers)->Unit(benchmark::kMillisecond);

// One notification of an event with 1,000 handlers.
void BM_Notify1000Handlers(benchmark::State& bench) {
  BenchState s;
  s.run(
      "obj = {}\n"
      "local function handler() end\n"
      "for i = 1, 1000 do base.event_register(obj, 'ev', handler) end\n"
      "local notify = base.event_notify\n"
      "function fire() notify(obj, 'ev', 1) end\n");
  lua_State* L = s.L();
  for (auto _ : bench) {
    lua_getglobal(L, "fire");
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) bench.SkipWithError("notify failed");
  }
  per_item(bench, "handler", 1000);
}
BENCHMARK(BM_Notify1000Handlers);

// The host's whole frame ("on_update") with nothing due, for a short frame
// and for one after a long stall; one timer waits far ahead.
void BM_IdleFrame(benchmark::State& bench) {
  BenchState s;
  s.run("base.wait(1e15, function() end)");
  const double seconds = static_cast<double>(bench.range(0)) / 1000.0;
  for (auto _ : bench) {
    if (!s.state->callback("game_events", "on_update", seconds).ok) bench.SkipWithError("frame failed");
  }
}
BENCHMARK(BM_IdleFrame)->Arg(16)->Arg(10'000'000);

}  // namespace
