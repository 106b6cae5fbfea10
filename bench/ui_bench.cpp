// The control tree through the headless host: creating 10,000 controls from
// one template tree in one tick, removing them, and a bound write that 1,000
// controls watch against the same number of bare Lua calls.
#include <benchmark/benchmark.h>

#include "bench_state.hpp"

namespace {

using bench_support::BenchState;
using bench_support::per_item;

// A panel type and a label type that follows `text`, as the type modules
// register them; `tree(n)` is a panel of n labels bound to one path.
constexpr const char* kSetup = R"(
  ui = base.ui
  panel = ui.template(function(t) return ui.view({type = 'panel', name = t.name, id = t.id}) end, 'bench_panel')
  label = ui.template(function(t, store)
    local c = ui.view({type = 'label', name = t.name, id = t.id})
    ui.watch(c, t, store, 'text')
    return c
  end, 'bench_label')
  function tree(n)
    local t = {name = 'root', layout = {grow_width = 1, grow_height = 1}}
    for i = 1, n do
      t[i] = label({name = 'l', text = '', layout = {width = 10, height = 10}, bind = {text = 'title'}})
    end
    return panel(t)
  end
  function build(n)
    local root, api = ui.create(tree(n))
    game_events.on_ui_tick(16)
    return root, api
  end
)";

// Writes the global `api`'s key `title` once per iteration.
void write_title(benchmark::State& bench, BenchState& s) {
  lua_State* L = s.L();
  lua_getglobal(L, "api");
  const int api = lua_gettop(L);
  lua_Integer i = 0;
  for (auto _ : bench) {
    lua_pushinteger(L, ++i);
    lua_setfield(L, api, "title");
    if (i % 64 == 0) {  // what the host recorded would grow without end
      bench.PauseTiming();
      host::controls_of(*s.state).clear_record();
      bench.ResumeTiming();
    }
  }
  per_item(bench, "per_watcher", 1000);
}

// 10,000 controls: the template's root panel and 9,999 labels. Creation
// counts `create` and the tick that hands the batch to the host; removal
// counts `remove` of the tree; each leaves the other out of the timing.
void create_and_remove(benchmark::State& bench, bool time_creation) {
  BenchState s;
  s.run(kSetup);
  s.run("template = tree(9999)");
  bench_support::time_create_and_remove(bench, s, time_creation, 10000);
}

void BM_Create10000ControlsInOneTick(benchmark::State& bench) { create_and_remove(bench, true); }
BENCHMARK(BM_Create10000ControlsInOneTick)->Unit(benchmark::kMillisecond);

void BM_Remove10000Controls(benchmark::State& bench) { create_and_remove(bench, false); }
BENCHMARK(BM_Remove10000Controls)->Unit(benchmark::kMillisecond);

void BM_BoundWriteWatchedBy1000Controls(benchmark::State& bench) {
  BenchState s;
  s.run(kSetup);
  s.run("root, api = build(1000)");
  write_title(bench, s);
}
BENCHMARK(BM_BoundWriteWatchedBy1000Controls)->Unit(benchmark::kMicrosecond);

// The bind store's own share: one write that runs 1,000 plain Lua watchers
// (each storing the value, as the yardstick's function does).
void BM_BoundWriteRunning1000LuaWatchers(benchmark::State& bench) {
  BenchState s;
  s.run(R"(
    store = base.bind()
    local t = {}
    store:load({text = '', bind = {text = 'title'}})
    for i = 1, 1000 do store.watch.text = function(level, v) t.text = v end end
    api = store.api
  )");
  write_title(bench, s);
}
BENCHMARK(BM_BoundWriteRunning1000LuaWatchers)->Unit(benchmark::kMicrosecond);

// The yardstick: 1,000 bare calls of a Lua function that stores a field.
void BM_ThousandBareLuaCalls(benchmark::State& bench) {
  BenchState s;
  s.run("local t = {} function bare(v) t.text = v end");
  lua_State* L = s.L();
  lua_getglobal(L, "bare");
  const int bare = lua_gettop(L);
  lua_Integer i = 0;
  for (auto _ : bench) {
    for (int k = 0; k < 1000; ++k) {
      lua_pushvalue(L, bare);
      lua_pushinteger(L, ++i);
      lua_call(L, 1, 0);
    }
  }
  per_item(bench, "per_call", 1000);
}
BENCHMARK(BM_ThousandBareLuaCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
