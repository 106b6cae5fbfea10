// One frame's unit attribute update through the host's callback: 1,000 units
// of 8 attributes, 4 of each unit's changed, with a handler of
// "单位-属性变化" on the game facade; beside it, in the same iterations, the
// same compare, store and notify written as a plain Lua loop over tables.
// Thread CPU time of each side, taking turns at going first; `x_plain` is
// ours / the plain loop.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "bench_state.hpp"

namespace {

using bench_support::BenchState;

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Two frames that differ in attributes 5 to 8 of every unit; the plain
// loop's own units, names and handler list.
constexpr const char* kSetUp = R"(
  frames, held = {{}, {}}, {}
  for id = 1, 1000 do
    held[id] = base.unit(id)  -- as the visible set holds units in view
    for f = 1, 2 do
      local attributes = {}
      for n = 1, 8 do attributes[n] = n <= 4 and n or n * 10 + f end
      frames[f][id] = attributes
    end
  end
  heard = 0
  base.game:event('单位-属性变化', function(_, unit, name, value) heard = heard + 1 end)

  local names = {}
  for n = 1, 8 do names[n] = 'a' .. n end
  local units = {}
  for id = 1, 1000 do units[id] = {attribute = {}} end
  local handlers = {function(_, unit, name, value) heard = heard + 1 end}
  function plain(map)
    for id, attributes in pairs(map) do
      local unit = units[id]
      local stored, noted = unit.attribute, {}
      for number, value in pairs(attributes) do
        local name = names[number]
        if name and (stored[name] or 0) ~= value then
          stored[name] = value
          noted[#noted + 1] = name
          noted[#noted + 1] = value
        end
      end
      for i = 1, #noted, 2 do
        for h = #handlers, 1, -1 do handlers[h](nil, unit, noted[i], noted[i + 1]) end
      end
    end
  end
)";

void BM_UnitAttributesOfOneFrame(benchmark::State& bench) {
  BenchState s;
  s.stand_ins.game_tables.set(
      "Constant", "[单位属性]\na1 = 1\na2 = 2\na3 = 3\na4 = 4\na5 = 5\na6 = 6\na7 = 7\na8 = 8\n");
  s.run(kSetUp);
  lua_State* L = s.L();
  auto ours = [&](int frame) {
    BenchState::check(s.state->callback_pushing(
        "game_events", "on_unit_attributes_changed", [frame](lua_State* state) {
          lua_getglobal(state, "frames");
          lua_rawgeti(state, -1, frame);
          lua_remove(state, -2);
          return 1;
        }));
  };
  auto plain = [&](int frame) {
    lua_getglobal(L, "plain");
    lua_getglobal(L, "frames");
    lua_rawgeti(L, -1, frame);
    lua_remove(L, -2);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
  };
  ours(1);
  ours(2);
  plain(1);
  plain(2);
  lua_pushinteger(L, 0);
  lua_setglobal(L, "heard");
  double ours_s = 0, plain_s = 0;
  int frame = 2;  // the warm-up left frame 2 stored
  bool ours_first = true;
  for (auto _ : bench) {
    frame = 3 - frame;
    for (int side = 0; side < 2; ++side) {
      const bool run_ours = (side == 0) == ours_first;
      const double start = thread_seconds();
      if (run_ours) ours(frame);
      else plain(frame);
      (run_ours ? ours_s : plain_s) += thread_seconds() - start;
    }
    ours_first = !ours_first;
  }
  lua_getglobal(L, "heard");
  const double heard = lua_tonumber(L, -1);
  lua_pop(L, 1);
  const auto rounds = static_cast<double>(bench.iterations());
  bench.counters["events_per_frame"] = rounds > 0 ? heard / rounds / 2 : 0;
  bench.counters["ours_ms"] = ours_s / rounds * 1000;
  bench.counters["plain_ms"] = plain_s / rounds * 1000;
  bench.counters["x_plain"] = plain_s > 0 ? ours_s / plain_s : 0;
}
BENCHMARK(BM_UnitAttributesOfOneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
