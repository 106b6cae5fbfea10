// Control events and image-cache hits against a control host that only
// counts calls, so the figures are the framework's own cost, beside a bare
// protected call of a Lua function and the host's callback of one in the
// same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "bench_state.hpp"
#include "host/headless/null_controls.hpp"
#include "loopback_server.hpp"
#include "temp_root.hpp"

namespace {

using bench_support::BenchState;
using bench_support::per_item;
using bench_support::thread_seconds;

BenchState counting_state() {
  return BenchState([] { return std::make_unique<host::NullControls>(); });
}

// One bare protected call of the global `bare` (x, y, button).
void bare_call(lua_State* L) {
  lua_getglobal(L, "bare");
  lua_pushnumber(L, 1);
  lua_pushnumber(L, 2);
  lua_pushinteger(L, 1);
  if (lua_pcall(L, 3, 0, 0) != LUA_OK) lua_pop(L, 1);
}

// The yardstick: a protected call of a Lua function with three arguments.
void BM_BareProtectedCallOfAHandler(benchmark::State& bench) {
  auto s = counting_state();
  s.run("function bare(x, y, button) end");
  lua_State* L = s.L();
  for (auto _ : bench) bare_call(L);
}
BENCHMARK(BM_BareProtectedCallOfAHandler);

// The host's own share: its protected callback of a plain function in a
// table, called by name as it calls `ui_events`.
void BM_HostCallbackOfAPlainFunction(benchmark::State& bench) {
  auto s = counting_state();
  s.run("plain_events = {on_click = function(id, x, y, button) end}");
  const std::string id = "c1";
  for (auto _ : bench) s.state->callback("plain_events", "on_click", std::string_view(id), 1.0, 2.0, 1);
}
BENCHMARK(BM_HostCallbackOfAPlainFunction);

// The host reports a click on each of 1,000 controls; each reaches the
// control's handler adapted (button, x, y). `x_bare` is the time of one
// event over one bare protected call timed in the same iterations;
// `share_x_bare` the framework's share (the event less the host's own
// callback of a plain function with the handler's body, timed there too)
// over the bare call.
void BM_ClickOn1000Controls(benchmark::State& bench) {
  auto s = counting_state();
  s.run(R"(
    ui = base.ui
    panel = ui.template(function(t) return ui.view({type = 'panel', name = t.name, id = t.id, event = t.event}) end, 'bench_panel')
    clicks = 0
    local handler = function(button, x, y) clicks = clicks + 1 end
    for i = 1, 1000 do ui.create(panel({id = 'c' .. i, event = {on_click = handler}})) end
    game_events.on_ui_tick(16)
    function bare(x, y, button) end
    plain_events = {on_click = function(id, x, y, button) clicks = clicks + 1 end}
  )");
  std::vector<std::string> ids;
  for (int i = 1; i <= 1000; ++i) ids.push_back("c" + std::to_string(i));
  double events = 0;
  double bare = 0;
  double plain = 0;
  for (auto _ : bench) {
    const double start = thread_seconds();
    for (const auto& id : ids) s.state->callback("ui_events", "on_click", std::string_view(id), 1.0, 2.0, 1);
    events += thread_seconds() - start;
    bench.PauseTiming();
    const double bare_start = thread_seconds();
    for (std::size_t i = 0; i < ids.size(); ++i) bare_call(s.L());
    bare += thread_seconds() - bare_start;
    const double plain_start = thread_seconds();
    for (const auto& id : ids) s.state->callback("plain_events", "on_click", std::string_view(id), 1.0, 2.0, 1);
    plain += thread_seconds() - plain_start;
    bench.ResumeTiming();
  }
  per_item(bench, "per_event", 1000);
  if (bare > 0) {
    bench.counters["x_bare"] = events / bare;
    bench.counters["share_x_bare"] = (events - plain) / bare;
  }
}
BENCHMARK(BM_ClickOn1000Controls)->Unit(benchmark::kMicrosecond);

// `get` of a URL downloaded before: answered at once.
void BM_ImageCacheHit(benchmark::State& bench) {
  testing_support::LoopbackServer server;
  server.routes().Get("/a.png", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("picture", "image/png");
  });
  server.start();
  testing_support::TempRoot root;
  BenchState s([] { return std::make_unique<host::NullControls>(); }, root.path);
  s.run(("cache = require 'Res/script/common/base/ui/image_cache' url = '" + server.url("/a.png") +
         "' done = false cache.get(url, function(code) done = code == 0 end) "
         "local answered = function(code, path) end function hit() cache.get(url, answered) end")
            .c_str());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  lua_State* L = s.L();
  for (;;) {
    s.stand_ins.pump.run(16);
    lua_getglobal(L, "done");
    const bool done = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (done) break;
    if (std::chrono::steady_clock::now() > deadline) {
      bench.SkipWithError("the loopback download did not finish");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto _ : bench) {
    lua_getglobal(L, "hit");
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) lua_pop(L, 1);
  }
}
BENCHMARK(BM_ImageCacheHit);

}  // namespace
