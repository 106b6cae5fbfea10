// A skill tooltip of five runs, two of them formulas of two unit
// attributes each, formatted 10,000 times through the loader's `format`
// with the skill text formatter installed. In the same iterations a plain
// Lua formatter replaces the same runs with string.gsub and one `load` per
// run (and per formula); `x_plain` is how many times its time the skill
// text formatter takes.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench_state.hpp"
#include "lua/boundary.hpp"

namespace {

using bench_support::BenchState;
using bench_support::thread_seconds;

constexpr int kTexts = 10000;

void call_global(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) throw std::runtime_error(lua::error_text(L, -1));
}

void BM_FormatTenThousandTooltips(benchmark::State& bench) {
  BenchState s;
  lua_State* L = s.L();
  s.run(R"(
    local lni = base.game.lni
    lni.set_marco('custom', require 'custom')
    local tooltip = '造成$damage$点伤害, 治疗$heal:.1f$, 冷却$cd$秒, 等级$level$, $name$'
    local record = lni.initialize_computed({s = {max_level = 3, computed = [[
      damage = [100, 300] + '攻击' * 1.5 + '法强' * 0.8
      heal = 50 + '法强' * 0.4 + '生命' * 0.02
    ]]}}).s
    local kv = {level = 2, max_level = 3, computed = record.computed, cd = 8.5, name = '火球'}
    local unit = {['攻击'] = 120, ['法强'] = 80, ['生命'] = 2000}
    local expected = '造成444点伤害, 治疗122.0, 冷却8.5秒, 等级2, 火球'
    function formatted()
      local text
      for _ = 1, 10000 do text = lni.format(tooltip, unit, kv) end
      assert(text == expected, text)
    end

    local function number_text(value)
      if math.type(value) == 'integer' or value == math.floor(value) then
        return string.format('%d', value)
      end
      return string.format('%.1f', value)
    end
    local env = setmetatable({}, {__index = function(_, name)
      local formula = kv.computed[name]
      if formula then return load(formula, '=f', 't', kv)(kv.level, unit) end
      local value = kv[name]
      if value ~= nil then return value end
      return _G[name]
    end})
    local function plain_format(text)
      return (text:gsub('%$(.-)%$', function(inner)
        local expression, fmt = inner:match('^(.-):([%d.]*%a)$')
        local value = load('return ' .. (expression or inner), '=run', 't', env)()
        if type(value) ~= 'number' then return value end
        return fmt and string.format('%' .. fmt, value) or number_text(value)
      end))
    end
    function plain()
      local text
      for _ = 1, 10000 do text = plain_format(tooltip) end
      assert(text == expected, text)
    end
  )");
  double custom = 0;
  double plain = 0;
  for (auto _ : bench) {
    const double start = thread_seconds();
    call_global(L, "formatted");
    custom += thread_seconds() - start;
    bench.PauseTiming();
    const double plain_start = thread_seconds();
    call_global(L, "plain");
    plain += thread_seconds() - plain_start;
    lua_gc(L, LUA_GCCOLLECT);
    bench.ResumeTiming();
  }
  bench.counters["texts_per_s"] =
      benchmark::Counter(kTexts, benchmark::Counter::kIsIterationInvariantRate);
  if (plain > 0) bench.counters["x_plain"] = custom / plain;
}
BENCHMARK(BM_FormatTenThousandTooltips)->Unit(benchmark::kMillisecond);

}  // namespace
