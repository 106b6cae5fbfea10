// The built-in control types against a control host that only counts
// calls: 10,000 controls of mixed types created in one tick, and removed.
#include <benchmark/benchmark.h>

#include "bench_state.hpp"
#include "host/headless/null_controls.hpp"

namespace {

using bench_support::BenchState;

// `mixed(n)`: a panel of n controls cycling through ten built-in types,
// each with a layout and some of its own properties; `panels(n)`: a panel
// of n panels.
constexpr const char* kSetup = R"(
  ui = base.ui
  local makers = {
    function() return ui.button({hover_image = 'h.png', image = 'b.png'}) end,
    function() return ui.label({text = 'text', font = {size = 16, color = '#FFFFFF'}}) end,
    function() return ui.panel({color = 'rgba(0, 0, 0, 0.5)', enable_scroll = true}) end,
    function() return ui.input({text = '', password_mask = false}) end,
    function() return ui.progress({progress = 0.5, progress_type = 1}) end,
    function() return ui.sprites({frame_count = 8, interval = 50}) end,
    function() return ui.canvas({}) end,
    function() return ui.spine({resource = 'r', loop = true}) end,
    function() return ui.particle({effect = 'e', play = true}) end,
    function() return ui.window({title_name = 'w', fixed = true}) end,
  }
  function mixed(n)
    local t = {layout = {grow_width = 1, grow_height = 1}}
    for i = 1, n do
      local c = makers[(i - 1) % #makers + 1]()
      c.layout = {width = 10, height = 10}
      t[i] = c
    end
    return ui.panel(t)
  end
  function panels(n)
    local t = {layout = {grow_width = 1, grow_height = 1}}
    for i = 1, n do t[i] = ui.panel({layout = {width = 10, height = 10}}) end
    return ui.panel(t)
  end
)";

void create_and_remove(benchmark::State& bench, const char* tree, bool time_creation) {
  host::NullControls* null_host = nullptr;
  BenchState s([&null_host] {
    auto made = std::make_unique<host::NullControls>();
    null_host = made.get();
    return std::unique_ptr<host::ControlHost>(std::move(made));
  });
  s.run(kSetup);
  s.run((std::string("template = ") + tree + "(9999)").c_str());
  bench_support::time_create_and_remove(bench, s, time_creation, 10000);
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
