// A simple form of 1,000 mixed rows (the five row types in turn): its
// first build against a new list of the same types, which keeps every
// editor and starts each row again. Counters, the median over the
// iterations: `first_ms`, `reuse_ms` and `x_first` (reuse / first).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_state.hpp"

namespace {

using bench_support::BenchState;

constexpr const char* kSetup = R"(
  ui = base.ui
  Simple = require 'Res/appui/ui/script/components/form/simple_form'
  local kinds = {'input', 'number_input', 'select', 'label', 'slider'}
  function rows(n, salt)
    local list = {}
    for i = 1, n do
      local kind = kinds[(i - 1) % #kinds + 1]
      list[i] = {type = kind, key = 'k' .. i, text = 'row ' .. i .. salt, number = i + 0.5,
                 options = {1, 2, 3}, value = i % 3 + 1, range = {0, 10}}
    end
    return list
  end
  first, second = rows(1000, 'a'), rows(1000, 'b')
)";

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void BM_SimpleForm1000RowsReuseAgainstFirstBuild(benchmark::State& bench) {
  BenchState s;
  s.run(kSetup);
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); };
  std::vector<double> firsts, reuses, ratios;
  for (auto _ : bench) {
    auto start = Clock::now();
    s.run("root, api = ui.create(Simple{form = first, bind = {form = 'form'}}) game_events.on_ui_tick(16)");
    const double first = ms(start);
    start = Clock::now();
    s.run("api.form = second game_events.on_ui_tick(16)");
    const double reuse = ms(start);
    bench.PauseTiming();
    s.run("root:remove() root, api = nil collectgarbage()");
    host::controls_of(*s.state).clear_record();
    bench.ResumeTiming();
    firsts.push_back(first);
    reuses.push_back(reuse);
    ratios.push_back(reuse / first);
  }
  bench.counters["first_ms"] = median(firsts);
  bench.counters["reuse_ms"] = median(reuses);
  bench.counters["x_first"] = median(ratios);
}
BENCHMARK(BM_SimpleForm1000RowsReuseAgainstFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
