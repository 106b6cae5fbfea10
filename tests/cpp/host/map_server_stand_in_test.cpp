#include "host/headless/map_server_stand_in.hpp"

#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "host/msgpack_codec.hpp"
#include "lua/boundary.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// unpack(bytes) -> the value, as a state's channel would read a message.
int unpack(lua_State* L) {
  host::msgpack_codec::unpack(L, lua::check_view(L, 1));
  return 1;
}

TEST(MapServerStandIn, AnswersReachOnUiMessageInOrderAsPackedBytes) {
  TestState t;
  lua::push<unpack>(t.L());
  lua_setglobal(t.L(), "unpack_message");
  t.run(R"(
    got = {}
    game_events = {on_ui_message = function(bytes)
      local m = unpack_message(bytes)
      got[#got + 1] = m.type .. ':' .. tostring(m.args.n) .. ':' .. math.type(m.args.n)
    end}
  )");
  for (auto [type, n] : {std::pair<const char*, double>{"clock", 1.5}, {"bind", 2}}) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> out(buffer);
    out.pack_map(2);
    out.pack("type");
    out.pack(type);
    out.pack("args");
    out.pack_map(1);
    out.pack("n");
    if (n == 2) {
      out.pack_int32(2);
    } else {
      out.pack_double(n);
    }
    t.stand_ins.map_server.answer(std::string(buffer.data(), buffer.size()));
  }
  EXPECT_EQ(t.eval("#got"), "0");  // nothing before the host delivers
  const auto outcomes = t.stand_ins.map_server.deliver(*t.state);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].ok && outcomes[1].ok);
  EXPECT_EQ(t.eval("table.concat(got, ' ')"), "clock:1.5:float bind:2:integer");
  EXPECT_TRUE(t.stand_ins.map_server.deliver(*t.state).empty());  // each answer once
}

}  // namespace
