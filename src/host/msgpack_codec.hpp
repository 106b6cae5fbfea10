// The host's MessagePack codec: script values to packed bytes and back.
// Integers and reals stay apart both ways (3 and 3.0 pack differently and
// unpack as they were packed). A table packs as an array when its keys are
// exactly 1..n (n at least 1), otherwise as a map; an empty table is an
// empty map. Tables are read raw: metatables play no part.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "lua/api.hpp"

namespace host::msgpack_codec {

// A value MessagePack cannot carry (a function, a cyclic or too deeply
// nested table), or bytes that do not unpack.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Records nested deeper than this are refused both ways.
inline constexpr int kMaxNesting = 1000;

// The packed bytes of the value at `index`.
std::string pack(lua_State* L, int index);

// Pushes the value that `bytes` hold (one whole value, nothing after it).
// On failure pushes nothing and throws CodecError.
void unpack(lua_State* L, std::string_view bytes);

}  // namespace host::msgpack_codec
