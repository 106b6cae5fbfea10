// The immediate-mode stress grid: rows of labels described every frame
// through the facade and the headless immediate-mode UI (over the headless
// control tree), each label with one props call. Beside it, in the same
// iterations, the same loop calls the props functions directly with no
// service. Reports frames per second of both and their ratio.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "bench_state.hpp"
#include "host/headless/immediate_ui.hpp"

namespace {

using bench_support::BenchState;

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr const char* kGrid = R"(
  imgui = require 'Res/appui/ui/script/imgui/imgui'
  local function table_group() return {layout = {width = 1000, height = 800, direction = 'col'}, color = '#444444'} end
  local function row_props(h, hover)
    return {layout = {grow_width = 1, height = h, direction = 'row'}, color = hover and '#ff00ff' or '#335533', opacity = 0.5}
  end
  local function cell_group() return {layout = {grow_width = 1, grow_height = 1}, font = {size = 10}} end
  local function cell_props(press, focus, hover, j)
    local color
    if press == 1 then color = '#00ffff' elseif focus then color = '#0000ff' elseif hover then color = '#ff0000' end
    return {text = j, color = color}
  end
  function grid()
    imgui.begin_view('main')
    imgui.begin_panel('table', table_group)
    for i = 1, rows do
      imgui.begin_panel(i)
      imgui.props(row_height, false, row_props)
      for j = 1, cols do
        imgui.begin_label(j, cell_group)
        local s = imgui.state()
        imgui.props(s.press, s.focus, s.hover, j, cell_props)
        imgui.end_label()
      end
      imgui.end_panel()
    end
    imgui.end_panel()
    imgui.end_view()
  end
  function direct()
    for i = 1, rows do
      row_props(row_height, false)
      for j = 1, cols do cell_props(nil, nil, nil, j) end
    end
  end
)";

void call_global(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
}

// Args: columns, rows.
void BM_StressGrid(benchmark::State& bench) {
  BenchState s;
  s.run(kGrid);
  const auto cols = bench.range(0), rows = bench.range(1);
  s.run(("cols, rows, row_height = " + std::to_string(cols) + ", " + std::to_string(rows) + ", 13").c_str());
  auto& service = dynamic_cast<host::HeadlessImmediateUi&>(*s.state->immediate_ui());
  lua_State* L = s.L();
  for (int i = 0; i < 3; ++i) {  // the elements made, laid out once
    service.next_frame();
    call_global(L, "grid");
  }
  double through = 0, bare = 0;
  bool bare_first = false;
  for (auto _ : bench) {
    bare_first = !bare_first;  // alternate which side goes first
    for (int side = 0; side < 2; ++side) {
      const bool is_bare = (side == 0) == bare_first;
      const double began = thread_seconds();
      if (is_bare) {
        call_global(L, "direct");
        bare += thread_seconds() - began;
      } else {
        service.next_frame();
        call_global(L, "grid");
        through += thread_seconds() - began;
      }
    }
  }
  const auto frames = static_cast<double>(bench.iterations());
  bench.counters["fps"] = through > 0 ? frames / through : 0;
  bench.counters["fps_bare"] = bare > 0 ? frames / bare : 0;
  bench.counters["x_bare"] = bare > 0 ? through / bare : 0;
  bench.counters["labels"] = static_cast<double>(cols * rows);
}
BENCHMARK(BM_StressGrid)->Args({50, 20})->Args({70, 60})->Unit(benchmark::kMillisecond);

}  // namespace
