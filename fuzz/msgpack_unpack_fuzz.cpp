// libFuzzer target for the host's MessagePack codec: any bytes either unpack
// or fail with the codec's error, never crash; what unpacks packs again, and
// those bytes unpack again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/msgpack_codec.hpp"
#include "lua/api.hpp"
#include "lua/boundary.hpp"

namespace {

namespace codec = host::msgpack_codec;

// The input bytes at 1.
int unpack_pack_unpack(lua_State* L) {
  const std::string_view bytes(lua_tostring(L, 1), lua_rawlen(L, 1));
  try {
    codec::unpack(L, bytes);
  } catch (const codec::CodecError&) {
    return 0;
  }
  std::string packed;
  try {
    packed = codec::pack(L, -1);
  } catch (const codec::CodecError&) {
    std::abort();  // what unpacks must pack again
  }
  try {
    codec::unpack(L, packed);
  } catch (const codec::CodecError&) {
    std::abort();
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static lua_State* L = luaL_newstate();
  lua_settop(L, 0);
  lua_pushcfunction(L, lua::fn<unpack_pack_unpack>);
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) std::abort();
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
