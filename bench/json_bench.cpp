// base.json against the general JSON package (lua-cjson) on sample
// documents: decoding into Lua tables and encoding them again. Throughput
// is counted in bytes of the source document for both directions and both
// codecs, so the figures compare directly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_state.hpp"
#include "lua/stack.hpp"

namespace {

using bench_support::BenchState;

std::string read_document(const char* name) {
  std::ifstream in(std::filesystem::path(JSON_DATA_DIR) / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Globals: `text` the document, `ours` and `theirs` the two codecs, `value`
// the document read by base.json (what both writers encode).
struct Codecs {
  explicit Codecs(const char* name) : text(read_document(name)) {
    if (text.empty()) return;
    state.run("ours = base.json\n"
              "theirs = require('cjson')\n"
              "theirs.encode_sparse_array(true)\n");
    lua::push(state.L(), text);
    lua_setglobal(state.L(), "text");
    state.run("value = ours.decode(text)");
  }
  BenchState state;
  std::string text;
};

// Calls codec[function](global) once per iteration.
void run(benchmark::State& bench, const char* file, const char* codec, const char* function,
         const char* argument) {
  Codecs codecs(file);
  if (codecs.text.empty()) {
    bench.SkipWithError("document missing");
    return;
  }
  lua_State* L = codecs.state.L();
  lua_getglobal(L, codec);
  lua_getfield(L, -1, function);
  const int fn = lua_gettop(L);
  lua_getglobal(L, argument);
  const int arg = lua_gettop(L);
  lua_gc(L, LUA_GCCOLLECT);
  for (auto _ : bench) {
    lua_pushvalue(L, fn);
    lua_pushvalue(L, arg);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
      bench.SkipWithError(lua::to_text(L, -1).c_str());
      break;
    }
    lua_pop(L, 1);
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) *
                          static_cast<int64_t>(codecs.text.size()));
}

void register_all() {
  for (const char* file : {"twitter.json", "citm_catalog.json", "canada.json"}) {
    for (const char* codec : {"ours", "theirs"}) {
      const std::string label = std::string(file) + "/" + (codec[0] == 'o' ? "base.json" : "cjson");
      benchmark::RegisterBenchmark(("BM_JsonDecode/" + label).c_str(),
                                   [=](benchmark::State& s) { run(s, file, codec, "decode", "text"); })
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_JsonEncode/" + label).c_str(),
                                   [=](benchmark::State& s) { run(s, file, codec, "encode", "value"); })
          ->Unit(benchmark::kMillisecond);
    }
  }
}

const int registered = (register_all(), 0);

}  // namespace
