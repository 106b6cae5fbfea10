// The virtualised tree over 100,000 nodes (1,000 groups of 99): a scroll
// step's refresh with every group open, a refresh with the groups closed
// and with every group open, and a pattern search. Each is timed beside a plain Lua walk of the same
// tables that counts the visible nodes (each node's `show`, then its
// parents' `show` and `real_expand`), in the same iterations; `x_lua` is
// the tree's time over the walk's.
#include <string>

#include "bench_state.hpp"
#include "host/frame_driver.hpp"

namespace {

using bench_support::BenchState;
using bench_support::thread_seconds;

constexpr const char* kSetup = R"(
  local ui = base.ui
  local Tree = require 'Res/appui/ui/script/components/new_tree/new_tree'
  local init = Tree.__component.init
  Tree.__component.init = function(self) tree = self init(self) end
  root = {}
  for i = 1, 1000 do
    local group = {text = 'group ' .. i}
    for k = 1, 99 do group[k] = {text = 'node ' .. i .. '.' .. k} end
    root[i] = group
  end
  ui.create(ui.panel{layout = {width = 300, height = 600, position = {0, 0}}, Tree{data = root}})
  function open_all(open)
    for _, group in ipairs(root) do group.real_expand = open end
  end
  function lua_count()
    local total = 0
    local function visible(node)
      if not node.show then return false end
      local p = node.parent
      while p do
        if not (p.show and p.real_expand) then return false end
        p = p.parent
      end
      return true
    end
    local function walk(t)
      for _, child in ipairs(t) do
        if visible(child) then total = total + 1 end
        walk(child)
      end
    end
    walk(root)
    return total
  end
)";

struct TreeBench {
  TreeBench() : s({}, ".", host::StateKind::editor), driver(*s.state, s.clock, &s.stand_ins.app) {
    s.run(kSetup);
    for (int i = 0; i < 3; ++i) driver.frame(16);  // measured, rows made
  }
  // Times `step` and the Lua walk in each iteration; reports the ratio.
  void run(benchmark::State& bench, const char* step) {
    const std::string code = step;
    double tree = 0, lua = 0;
    for (auto _ : bench) {
      const double start = thread_seconds();
      s.run(code.c_str());
      tree += thread_seconds() - start;
      bench.PauseTiming();
      const double walk = thread_seconds();
      s.run("lua_count()");
      lua += thread_seconds() - walk;
      bench.ResumeTiming();
    }
    if (lua > 0) bench.counters["x_lua"] = tree / lua;
  }
  BenchState s;
  host::FrameDriver driver;
};

void BM_NewTreeScrollStep(benchmark::State& bench) {
  TreeBench t;
  t.s.run("open_all(true) tree.props.reset = true step = 1");
  // One knob step down or back up: each moves the first row.
  t.run(bench, "step = -step tree.top_count = tree.top_count + (step > 0 and 1 or -1) tree.props.reset = true");
}
BENCHMARK(BM_NewTreeScrollStep)->Unit(benchmark::kMillisecond);

void BM_NewTreeRefreshClosed(benchmark::State& bench) {
  TreeBench t;
  t.s.run("open_all(false)");
  t.run(bench, "tree.props.reset = true");
}
BENCHMARK(BM_NewTreeRefreshClosed)->Unit(benchmark::kMillisecond);

void BM_NewTreeRefreshAllOpen(benchmark::State& bench) {
  TreeBench t;
  t.s.run("open_all(true)");
  t.run(bench, "tree.props.reset = true");
}
BENCHMARK(BM_NewTreeRefreshAllOpen)->Unit(benchmark::kMillisecond);

void BM_NewTreePatternSearch(benchmark::State& bench) {
  TreeBench t;
  t.s.run("open_all(false)");
  t.run(bench, "tree.props.search = 'node 7%d*%.5$'");
}
BENCHMARK(BM_NewTreePatternSearch)->Unit(benchmark::kMillisecond);

}  // namespace
