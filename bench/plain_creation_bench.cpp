// `ui.create` and its UI tick beside the same creation written plainly in
// Lua (plain_creation.lua), in one state against a control host that only
// counts: the mixed tree of the creation benchmarks, 10,000 built-in
// controls, made and handed to the host by each in alternating rounds.
// The plain version reaches the host through the two entries a Lua-side
// framework would need (`hand_over`, `subscribe`), made here over the
// framework's own conversion of values for the host.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_state.hpp"
#include "gui/template/control_types.hpp"
#include "gui/ui/control_values.hpp"
#include "gui/ui/gui_proxy.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/headless/null_controls.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace {

using bench_support::BenchState;
using bench_support::thread_seconds;

// The text field `field` of the table at `index`, or the empty text.
std::string text_field(lua_State* L, int index, const char* field) {
  std::string text;
  if (lua_getfield(L, index, field) == LUA_TSTRING) text = lua::to_view(L, -1);
  lua_pop(L, 1);
  return text;
}

// hand_over(batch): each entry {type, id, parent, properties} becomes one
// creation record, its properties converted as the UI tick converts them;
// the host gets the batch in one call.
int hand_over(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, 1));
  std::vector<host::ControlRecord> batch;
  batch.reserve(static_cast<size_t>(n));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    const int entry = lua_gettop(L);
    luaL_checktype(L, entry, LUA_TTABLE);
    host::ControlRecord& record = batch.emplace_back();
    record.type = text_field(L, entry, "type");
    record.id = text_field(L, entry, "id");
    record.parent = text_field(L, entry, "parent");
    if (lua_getfield(L, entry, "properties") == LUA_TTABLE) {
      record.properties.reserve(16);
      lua_pushnil(L);
      while (lua_next(L, -2)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
          record.properties.add(lua::to_view(L, -2), framework::ui::to_control_value(L, -1));
        }
        lua_pop(L, 1);
      }
    }
    lua_settop(L, entry - 1);
  }
  framework::ui::controls(L).create(std::move(batch));
  return 0;
}

// subscribe(id, name): the host hears of a handler of the control.
int subscribe(lua_State* L) {
  const std::string id(lua::check_view(L, 1));
  framework::ui::host_call(L, "subscribe", id, {std::string(lua::check_view(L, 2))});
  return 0;
}

// Pushes type name -> {own = {names}, special = text} for every type.
void push_types(lua_State* L) {
  using gui::templates::Special;
  lua_newtable(L);
  for (const auto& type : gui::templates::all_types()) {
    lua_createtable(L, 0, 2);
    lua_createtable(L, static_cast<int>(type.own.size()), 0);
    for (size_t i = 0; i < type.own.size(); ++i) {
      lua::push(L, type.own[i]);
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    lua_setfield(L, -2, "own");
    const char* special = nullptr;
    switch (type.special) {
      case Special::input: special = "input"; break;
      case Special::label: special = "label"; break;
      case Special::panel: special = "panel"; break;
      case Special::progress: special = "progress"; break;
      case Special::scene: special = "scene"; break;
      case Special::slider: special = "slider"; break;
      case Special::none: break;
    }
    if (special) {
      lua_pushstring(L, special);
      lua_setfield(L, -2, "special");
    }
    lua::push(L, type.name);
    lua_insert(L, -2);
    lua_settable(L, -3);
  }
}

void push_common(lua_State* L) {
  const auto& names = framework::ui::kCommonProperties;
  lua_createtable(L, static_cast<int>(names.size()), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    lua_pushstring(L, names[i]);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
}

// Loads plain_creation.lua and keeps its benchmark steps (`bench`) in the
// registry; returns their reference.
int load_steps(BenchState& s) {
  lua_State* L = s.L();
  s.push_file(PLAIN_CREATION);
  lua_getfield(L, -1, "bench");
  lua_remove(L, -2);
  lua_getglobal(L, "base");
  lua_createtable(L, 0, 2);
  lua::push<hand_over>(L);
  lua_setfield(L, -2, "hand_over");
  lua::push<subscribe>(L);
  lua_setfield(L, -2, "subscribe");
  push_types(L);
  push_common(L);
  s.push_file(BENCH_TREES);
  if (lua_pcall(L, 5, 1, 0) != LUA_OK) throw std::runtime_error(lua::error_text(L, -1));
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Calls the step `name` (with `arg` when it is not negative); leaves its
// one result on the stack.
void step(BenchState& s, int steps, const char* name, lua_Integer arg = -1) {
  lua_State* L = s.L();
  lua_rawgeti(L, LUA_REGISTRYINDEX, steps);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
  if (arg >= 0) lua_pushinteger(L, arg);
  s.state->call_pushed(name, arg >= 0 ? 1 : 0);
}

// Each round times `create` (the tree made, queued for the host) and
// `tick` (the batch handed over) of both ways, one after the other; the
// trees are removed and the garbage collected outside the timings.
// `native_us`/`plain_us`: a control's creation and tick; `x_plain` their
// ratio, `create_x_plain` and `tick_x_plain` the ratios of each step.
void BM_CreateMixedControlsBesidePlainLua(benchmark::State& bench) {
  host::NullControls* null_host = nullptr;
  BenchState s([&null_host] {
    auto made = std::make_unique<host::NullControls>();
    null_host = made.get();
    return std::unique_ptr<host::ControlHost>(std::move(made));
  });
  lua_State* L = s.L();
  int steps = LUA_NOREF;
  try {
    steps = load_steps(s);
  } catch (const std::exception& e) {
    bench.SkipWithError(e.what());
    return;
  }
  // Both make the same records of a small tree first.
  lua_rawgeti(L, LUA_REGISTRYINDEX, steps);
  lua_getfield(L, -1, "check");
  const int failed = lua_pcall(L, 0, 1, 0);
  if (failed || !lua_isnil(L, -1)) {
    bench.SkipWithError(("the plain records differ: " + lua::error_text(L, -1)).c_str());
    return;
  }
  lua_pop(L, 2);
  constexpr lua_Integer kControls = 10000;
  step(s, steps, "make_template", kControls - 1);
  const char* names[2][3] = {{"native_create", "native_tick", "native_remove"},
                             {"plain_create", "plain_tick", "plain_remove"}};
  double times[2][2] = {};  // [native, plain][create, tick]
  bool same_batches = true;
  for (auto _ : bench) {
    for (int way = 0; way < 2; ++way) {
      const std::int64_t before = null_host->counts().created;
      for (int part = 0; part < 2; ++part) {
        const double start = thread_seconds();
        step(s, steps, names[way][part]);
        times[way][part] += thread_seconds() - start;
      }
      same_batches = same_batches && null_host->counts().created - before == kControls;
      bench.PauseTiming();
      step(s, steps, names[way][2]);
      bench.ResumeTiming();
    }
  }
  if (!same_batches || s.state->escaped_errors() != 0) {
    bench.SkipWithError("a round failed or handed the host another batch");
    return;
  }
  if (bench.iterations() == 0 || times[1][0] <= 0 || times[1][1] <= 0) return;
  const auto per_control = [&](int way) {
    return (times[way][0] + times[way][1]) /
           (static_cast<double>(bench.iterations()) * static_cast<double>(kControls));
  };
  bench.counters["native_us"] = per_control(0) * 1e6;
  bench.counters["plain_us"] = per_control(1) * 1e6;
  bench.counters["x_plain"] = per_control(0) / per_control(1);
  bench.counters["create_x_plain"] = times[0][0] / times[1][0];
  bench.counters["tick_x_plain"] = times[0][1] / times[1][1];
}
BENCHMARK(BM_CreateMixedControlsBesidePlainLua)->Unit(benchmark::kMillisecond);

}  // namespace
