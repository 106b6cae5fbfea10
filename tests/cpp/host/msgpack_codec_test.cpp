#include "host/msgpack_codec.hpp"

#include <gtest/gtest.h>

#include <msgpack.hpp>
#include <string>

#include "test_state.hpp"

namespace {

namespace codec = host::msgpack_codec;
using testing_support::TestState;

// Pushes the value of a Lua expression.
void push_expression(TestState& t, const std::string& expression) {
  const std::string code = "return " + expression;
  EXPECT_EQ(luaL_loadstring(t.L(), code.c_str()), LUA_OK);
  EXPECT_EQ(lua_pcall(t.L(), 0, 1, 0), LUA_OK) << lua_tostring(t.L(), -1);
}

// Packs the value of a Lua expression.
std::string pack_expression(TestState& t, const std::string& expression) {
  push_expression(t, expression);
  std::string bytes = codec::pack(t.L(), -1);
  lua_pop(t.L(), 1);
  return bytes;
}

// Unpacks into the global `v`.
void unpack_global(TestState& t, const std::string& bytes) {
  codec::unpack(t.L(), bytes);
  lua_setglobal(t.L(), "v");
}

msgpack::object_handle wire(const std::string& bytes) {
  return msgpack::unpack(bytes.data(), bytes.size());
}

TEST(MsgpackCodec, PacksEachKindOfValueAsItsOwnWireType) {
  TestState t;
  const struct {
    const char* expression;
    msgpack::type::object_type type;
  } cases[] = {
      {"nil", msgpack::type::NIL},
      {"true", msgpack::type::BOOLEAN},
      {"3", msgpack::type::POSITIVE_INTEGER},
      {"-3", msgpack::type::NEGATIVE_INTEGER},
      {"3.0", msgpack::type::FLOAT64},
      {"-0.5", msgpack::type::FLOAT64},
      {"'text'", msgpack::type::STR},
      {"{1, 2, 3}", msgpack::type::ARRAY},
      {"{}", msgpack::type::MAP},
      {"{1, nil, 3}", msgpack::type::MAP},  // a hole: not a sequence
      {"{[2] = 'b'}", msgpack::type::MAP},
      {"{a = 1}", msgpack::type::MAP},
      {"setmetatable({}, {__index = {1, 2}})", msgpack::type::MAP},  // raw
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wire(pack_expression(t, c.expression)).get().type, c.type) << c.expression;
  }
}

TEST(MsgpackCodec, RoundTripKeepsIntegersAndRealsApart) {
  TestState t;
  unpack_global(t, pack_expression(t, R"({
      int = 3, real = 3.0, neg = -7, big = math.maxinteger, half = 0.5,
      list = {1, 2.0, 'x', false, {y = {}}}, [1.5] = 'real key', [10] = 'int key',
  })"));
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"math.type(v.int)", "integer"},     {"v.int", "3"},
      {"math.type(v.real)", "float"},      {"v.real", "3.0"},
      {"v.neg", "-7"},                     {"v.big == math.maxinteger", "true"},
      {"v.half", "0.5"},                   {"#v.list", "5"},
      {"math.type(v.list[1])", "integer"}, {"math.type(v.list[2])", "float"},
      {"v.list[3]", "x"},                  {"v.list[4]", "false"},
      {"next(v.list[5].y)", "nil"},        {"v[1.5]", "real key"},
      {"v[10]", "int key"},
  };
  for (const auto& c : cases) EXPECT_EQ(t.eval(c.expression), c.expected) << c.expression;
}

TEST(MsgpackCodec, UnpacksWhatAnotherPackerWrote) {
  TestState t;
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> out(buffer);
  out.pack_map(4);
  out.pack("f32");
  buffer.write("\xca\x40\x00\x00\x00", 5);  // 2.0 as a float 32
  out.pack("u64");
  out.pack_uint64(18446744073709551615ull);  // beyond the integers: a real
  out.pack("list");
  out.pack_array(3);
  out.pack_nil();
  out.pack_int8(-1);
  out.pack_nil();
  out.pack_nil();  // a key a table cannot hold: the entry is dropped
  out.pack(1);
  unpack_global(t, std::string(buffer.data(), buffer.size()));
  EXPECT_EQ(t.eval("math.type(v.f32)"), "float");
  EXPECT_EQ(t.eval("v.f32"), "2.0");
  EXPECT_EQ(t.eval("math.type(v.u64)"), "float");
  EXPECT_EQ(t.eval("v.list[1] == nil and v.list[2] == -1 and v.list[3] == nil"), "true");
  EXPECT_EQ(t.eval("(function() local n = 0 for _ in pairs(v) do n = n + 1 end return n end)()"),
            "3");
}

TEST(MsgpackCodec, RefusesWhatItCannotCarryAndLeavesTheStackAsItWas) {
  TestState t;
  for (const char* expression : {"print", "{f = print}", "coroutine.create(print)",
                                 "(function() local c = {} c[1] = c return c end)()"}) {
    const int top = lua_gettop(t.L());
    push_expression(t, expression);
    EXPECT_THROW(codec::pack(t.L(), -1), codec::CodecError) << expression;
    EXPECT_EQ(lua_gettop(t.L()), top + 1) << expression;
    lua_settop(t.L(), top);
  }
  const std::string good = pack_expression(t, "{1, 2}");
  msgpack::sbuffer ext;
  msgpack::packer<msgpack::sbuffer>(ext).pack_ext(1, 5);
  ext.write("\x01", 1);
  const std::string bad[] = {
      "",
      good.substr(0, good.size() - 1),                          // cut short
      good + good,                                              // something after it
      std::string("\xdd\xff\xff\xff\xff", 5),                   // an array of 2^32-1 unsent entries
      std::string("\xc1"),                                      // never used
      std::string(ext.data(), ext.size()),                      // an extension
      std::string(codec::kMaxNesting + 2, '\x91') + "\xc0",     // nested too deep
  };
  for (const auto& bytes : bad) {
    const int top = lua_gettop(t.L());
    EXPECT_THROW(codec::unpack(t.L(), bytes), codec::CodecError) << bytes.size() << " bytes";
    EXPECT_EQ(lua_gettop(t.L()), top);
  }
}

}  // namespace
