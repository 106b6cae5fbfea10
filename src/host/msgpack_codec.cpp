/*
 * Converts Lua values to MessagePack and back by walking them recursively, with the Lua stack
 * holding the tables in progress. Packing measures each table before writing it, because the
 * format puts the entry count ahead of the entries. Unpacking first parses the bytes into library
 * objects, then pushes them as Lua values. Both directions count nesting themselves and restore
 * the stack height when a CodecError passes through.
 */
#include "host/msgpack_codec.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <msgpack.hpp>

namespace host::msgpack_codec {

namespace {

class Packer {
 public:
  explicit Packer(lua_State* L) : L_(L), out_(buffer_) {}

  // `depth` is the number of tables around the value. Packing leaves the stack height unchanged on
  // success.
  void value(int index, int depth) {
    switch (lua_type(L_, index)) {
      case LUA_TNIL: out_.pack_nil(); return;
      case LUA_TBOOLEAN:
        if (lua_toboolean(L_, index)) {
          out_.pack_true();
        } else {
          out_.pack_false();
        }
        return;
      case LUA_TNUMBER:
        if (lua_isinteger(L_, index)) {
          out_.pack_int64(lua_tointeger(L_, index));
        } else {
          real(lua_tonumber(L_, index));
        }
        return;
      case LUA_TSTRING: {
        size_t size = 0;
        // Numbers were handled above, so this call does not convert a value in place; converting a
        // numeric key that way would confuse the lua_next loop in table().
        const char* text = lua_tolstring(L_, index, &size);
        out_.pack_str(static_cast<uint32_t>(size));
        out_.pack_str_body(text, static_cast<uint32_t>(size));
        return;
      }
      case LUA_TTABLE: table(index, depth + 1); return;
      default:
        throw CodecError(std::string("cannot pack a value of type ") +
                         lua_typename(L_, lua_type(L_, index)));
    }
  }

  std::string bytes() const { return std::string(buffer_.data(), buffer_.size()); }

 private:
  // Always a float 64: the packer's own pack_double writes whole reals as
  // integers, which would make 3.0 arrive as 3.
  void real(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[9];
    bytes[0] = static_cast<char>(0xcb);
    // MessagePack wants the highest byte first: 3.0 has the bits 0x4008000000000000, so 40 and 08
    // follow the marker, then six zero bytes.
    for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
    buffer_.write(bytes, sizeof bytes);
  }

  void table(int index, int depth) {
    // The outermost table has depth 1, so 1000 levels pass and the 1001st is refused. This is also
    // what ends the walk of a table that contains itself.
    if (depth > kMaxNesting) {
      throw CodecError("cannot pack tables nested deeper than " + std::to_string(kMaxNesting) +
                       " levels");
    }
    if (!lua_checkstack(L_, 4)) throw CodecError("cannot pack: out of stack space");
    // The pushes below would shift what a relative index points at.
    index = lua_absindex(L_, index);
    const lua_Integer count = entries(index);
    // An empty table fails the first test and is written as a map of 0 entries.
    if (count > 0 && is_sequence(index, count)) {
      out_.pack_array(static_cast<uint32_t>(count));
      for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(L_, index, i);
        value(-1, depth);
        lua_pop(L_, 1);
      }
      return;
    }
    out_.pack_map(static_cast<uint32_t>(count));
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      value(-2, depth);
      value(-1, depth);
      // Drops the value but keeps the key, which lua_next needs to find the following entry.
      lua_pop(L_, 1);
    }
  }

  lua_Integer entries(int index) {
    lua_Integer count = 0;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      ++count;
      lua_pop(L_, 1);
    }
    return count;
  }

  // Keys exactly 1..count: with `count` entries, every position is taken.
  bool is_sequence(int index, lua_Integer count) {
    // For {10, 20, x = 1} the count is 3 but position 3 is nil, so the table is packed as a map.
    // Checking positions this way avoids the length operator, whose answer is not unique for
    // tables with holes.
    for (lua_Integer i = 1; i <= count; ++i) {
      const bool present = lua_rawgeti(L_, index, i) != LUA_TNIL;
      lua_pop(L_, 1);
      if (!present) return false;
    }
    return true;
  }

  lua_State* L_;
  msgpack::sbuffer buffer_;
  // Writes into buffer_, which therefore has to be declared first. real() appends to the same
  // buffer directly, between the packer's own writes.
  msgpack::packer<msgpack::sbuffer> out_;
};

class Unpacker {
 public:
  explicit Unpacker(lua_State* L) : L_(L) {}

  // Pushes exactly one value on success; array() and map() rely on that for their relative
  // indices.
  void value(const msgpack::object& object, int depth) {
    if (!lua_checkstack(L_, 4)) throw CodecError("cannot unpack: out of stack space");
    switch (object.type) {
      case msgpack::type::NIL: lua_pushnil(L_); return;
      case msgpack::type::BOOLEAN: lua_pushboolean(L_, object.via.boolean); return;
      case msgpack::type::POSITIVE_INTEGER:
        // Lua integers are signed 64-bit, so 2^63 and above become reals and may lose low digits.
        if (object.via.u64 <= static_cast<uint64_t>(std::numeric_limits<lua_Integer>::max())) {
          lua_pushinteger(L_, static_cast<lua_Integer>(object.via.u64));
        } else {
          lua_pushnumber(L_, static_cast<lua_Number>(object.via.u64));  // beyond the integers
        }
        return;
      case msgpack::type::NEGATIVE_INTEGER:
        lua_pushinteger(L_, static_cast<lua_Integer>(object.via.i64));
        return;
      case msgpack::type::FLOAT32:
      case msgpack::type::FLOAT64: lua_pushnumber(L_, object.via.f64); return;
      case msgpack::type::STR: lua_pushlstring(L_, object.via.str.ptr, object.via.str.size); return;
      // Lua has one string type for both, so binary data that is unpacked and packed again comes
      // out as a MessagePack string.
      case msgpack::type::BIN: lua_pushlstring(L_, object.via.bin.ptr, object.via.bin.size); return;
      case msgpack::type::ARRAY: array(object.via.array, depth + 1); return;
      case msgpack::type::MAP: map(object.via.map, depth + 1); return;
      default: throw CodecError("cannot unpack an extension value");
    }
  }

 private:
  static void check_depth(int depth) {
    if (depth > kMaxNesting) {
      throw CodecError("cannot unpack records nested deeper than " +
                       std::to_string(kMaxNesting) + " levels");
    }
  }

  void array(const msgpack::object_array& array, int depth) {
    check_depth(depth);
    lua_createtable(L_, static_cast<int>(array.size), 0);
    for (uint32_t i = 0; i < array.size; ++i) {
      value(array.ptr[i], depth);
      lua_rawseti(L_, -2, static_cast<lua_Integer>(i) + 1);  // nil leaves the position empty
    }
  }

  void map(const msgpack::object_map& map, int depth) {
    check_depth(depth);
    lua_createtable(L_, 0, static_cast<int>(map.size));
    for (uint32_t i = 0; i < map.size; ++i) {
      value(map.ptr[i].key, depth);
      // Keys a table cannot hold (absent, not-a-number) drop their entry.
      const bool usable = !lua_isnil(L_, -1) && !(lua_type(L_, -1) == LUA_TNUMBER &&
                                                  std::isnan(lua_tonumber(L_, -1)));
      // The value is unpacked even when its key is unusable, so a bad value still fails the whole
      // unpacking.
      value(map.ptr[i].val, depth);
      if (usable) {
        // Takes both key and value off the stack. When a key occurs twice, the later entry
        // replaces the earlier one; a nil value leaves the key absent. A nil or NaN key would
        // raise a Lua error here.
        lua_rawset(L_, -3);
      } else {
        lua_pop(L_, 2);
      }
    }
  }

  lua_State* L_;
};

}  // namespace

std::string pack(lua_State* L, int index) {
  const int top = lua_gettop(L);
  Packer packer(L);
  try {
    packer.value(lua_absindex(L, index), 0);
  } catch (const CodecError&) {
    // A failure deep in a table leaves keys and values of the outer levels on the stack; this
    // removes them.
    lua_settop(L, top);
    throw;
  }
  return packer.bytes();
}

void unpack(lua_State* L, std::string_view bytes) {
  // Owns the memory of the parsed objects, so it has to live until the conversion below is done.
  msgpack::object_handle handle;
  try {
    std::size_t offset = 0;
    // No array or map can hold more entries than there are bytes: the
    // limits keep a forged length from allocating for entries never sent.
    const auto most = static_cast<std::size_t>(bytes.size());
    const msgpack::unpack_limit limit(most, most, most, most, most, kMaxNesting + 1);
    handle = msgpack::unpack(bytes.data(), bytes.size(), offset, nullptr, nullptr, limit);
    // The parser stops after one value: for the two bytes 01 02 the offset is 1, not 2, and the
    // input is refused.
    if (offset != bytes.size()) {
      throw CodecError("extra bytes after the packed value at offset " + std::to_string(offset));
    }
  } catch (const CodecError&) {
    throw;
  } catch (const std::exception& e) {
    // Gives callers one exception type for the library's parse errors as well.
    throw CodecError(e.what());
  }
  const int top = lua_gettop(L);
  try {
    Unpacker(L).value(handle.get(), 0);
  } catch (const CodecError&) {
    lua_settop(L, top);
    throw;
  }
}

}  // namespace host::msgpack_codec
