// Packaging an LNI library of 10,000 records with formulas: the loader's
// packager over the generated file, then initialize_computed compiling
// every record's formulas. In the same iterations the same text is read by
// a plain Lua-pattern reader (bench/lni_pattern_reader.lua); `x_pattern` is
// how many times the pattern reader's time the packaging takes.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "bench_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace {

using bench_support::BenchState;

constexpr int kRecords = 10000;

std::string library_text() {
  std::string text = "[default]\nspeed = 300\n";
  for (int i = 0; i < kRecords; ++i) {
    const std::string n = std::to_string(i);
    text += "[unit" + n + "]\nmax_level = 3\nhp = " + n + "\nname = 'Unit " + n +
            "'\ndamage = {10, 20, 30}\ncomputed = 'dmg = [10, 30] * _l + 1'\n";
  }
  return text;
}

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void call_global(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) throw std::runtime_error(lua::error_text(L, -1));
}

void BM_PackageTenThousandRecords(benchmark::State& bench) {
  BenchState s;
  lua_State* L = s.L();
  lua::push(L, library_text());
  lua_setglobal(L, "text");
  try {
    s.push_file(LNI_PATTERN_READER);
  } catch (const std::exception& e) {
    bench.SkipWithError(e.what());
    return;
  }
  lua_setglobal(L, "pattern_reader");
  s.run(R"(
    local lni = base.game.lni
    local function loadfile(lib, path) if path == 'Units.ini' then return text end end
    function package()
      local records = lni.initialize_computed(lni.packager('Units', loadfile, 'bench'))
      assert(type(records.unit9999.computed.dmg) == 'string')
    end
    function read_plainly()
      assert(pattern_reader(text).unit9999.hp == 9999)
    end
  )");
  double packaging = 0;
  double pattern = 0;
  for (auto _ : bench) {
    const double start = thread_seconds();
    call_global(L, "package");
    packaging += thread_seconds() - start;
    bench.PauseTiming();
    const double plain_start = thread_seconds();
    call_global(L, "read_plainly");
    pattern += thread_seconds() - plain_start;
    lua_gc(L, LUA_GCCOLLECT);
    bench.ResumeTiming();
  }
  bench.counters["records_per_s"] =
      benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
  if (pattern > 0) bench.counters["x_pattern"] = packaging / pattern;
}
BENCHMARK(BM_PackageTenThousandRecords)->Unit(benchmark::kMillisecond);

}  // namespace
