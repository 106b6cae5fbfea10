// The recursive tree against a host that only counts calls: 2,000 nodes
// built at once (`default_expand`), in the same rounds as a panel of 2,000
// plain panels (the template benchmark's), each created with the UI tick
// that hands it to the host and then removed. Counters: the time per node
// and per panel (the medians over the rounds) and `x_panels`, the median of
// the rounds' per-node over per-panel ratio; there is no target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "bench_state.hpp"
#include "host/headless/null_controls.hpp"

namespace {

using bench_support::BenchState;

constexpr int kNodes = 2000;

// `tree_template`: 20 top-level nodes of 9 children of 10 leaves each;
// `panels_template`: a panel of 2,000 panels.
constexpr const char* kSetup = R"(
  ui = base.ui
  local Tree = require 'Res/appui/ui/script/components/tree/tree'
  local data = {}
  for i = 1, 20 do
    local top = {text = 'top ' .. i}
    for j = 1, 9 do
      local child = {text = 'child ' .. i .. '.' .. j}
      for k = 1, 10 do child[k] = {text = 'leaf ' .. i .. '.' .. j .. '.' .. k} end
      top[j] = child
    end
    data[i] = top
  end
  tree_template = ui.panel{layout = {grow_width = 1, grow_height = 1}, Tree.appui_tree{data = data}}
  local t = {layout = {grow_width = 1, grow_height = 1}}
  for i = 1, 2000 do t[i] = ui.panel({layout = {width = 10, height = 10}}) end
  panels_template = ui.panel(t)
  function make(which)
    root = ui.create(which == 1 and tree_template or panels_template)
    game_events.on_ui_tick(16)
  end
  function clear() root:remove() root = nil collectgarbage() end
)";

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void BM_TreeOf2000NodesAgainstPanels(benchmark::State& bench) {
  BenchState s([] { return std::make_unique<host::NullControls>(); });
  s.run(kSetup);
  std::vector<double> tree_times, panel_times, ratios;
  bool tree_first = true;
  for (auto _ : bench) {
    double took[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
      const int which = (side == 0) == tree_first ? 1 : 2;
      const double start = thread_seconds();
      s.run(which == 1 ? "make(1)" : "make(2)");
      took[which - 1] = thread_seconds() - start;
      bench.PauseTiming();
      s.run("clear()");
      bench.ResumeTiming();
    }
    tree_first = !tree_first;
    tree_times.push_back(took[0] / kNodes);
    panel_times.push_back(took[1] / kNodes);
    if (took[1] > 0) ratios.push_back(took[0] / took[1]);
  }
  bench.counters["per_node_us"] = median(tree_times) * 1e6;
  bench.counters["per_panel_us"] = median(panel_times) * 1e6;
  bench.counters["x_panels"] = median(ratios);
}
BENCHMARK(BM_TreeOf2000NodesAgainstPanels)->Unit(benchmark::kMillisecond);

}  // namespace
