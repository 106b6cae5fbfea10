// libFuzzer target for the JSON reader: any input either reads or fails with
// the reader's error, never crashes; what it reads is written and read back,
// and the text settles after one round.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/json/json.hpp"
#include "lua/api.hpp"
#include "lua/boundary.hpp"

namespace {

// Upvalue-free: the input text at 1, keep order at 2.
int read_write_read(lua_State* L) {
  const std::string_view text(lua_tostring(L, 1), lua_rawlen(L, 1));
  const bool keep_order = lua_toboolean(L, 2);
  try {
    framework::json::decode(L, text, keep_order);
  } catch (const framework::json::ReadError&) {
    return 0;
  }
  // The writer's text must read back. One round may still change values (a
  // list without position 1 becomes an object with text keys); from the
  // second text on, reading and writing again gives the same text.
  std::string written;
  for (int round = 0; round < 3; ++round) {
    std::string again;
    try {
      again = framework::json::encode(L, -1);
    } catch (const framework::json::WriteError&) {
      return 0;  // a list too sparse to write
    }
    if (again == "nil") return 0;
    if (round == 2 && again != written) std::abort();
    written = std::move(again);
    try {
      framework::json::decode(L, written, keep_order);
    } catch (const framework::json::ReadError&) {
      std::abort();
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static lua_State* L = luaL_newstate();
  for (const bool keep_order : {false, true}) {
    lua_settop(L, 0);
    lua_pushcfunction(L, lua::fn<read_write_read>);
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    lua_pushboolean(L, keep_order);
    if (lua_pcall(L, 2, 0, 0) != LUA_OK) std::abort();
  }
  lua_settop(L, 0);
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
