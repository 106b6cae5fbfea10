// State messages between the states of one process, carried by the stand-in
// lobby platform.
#include <gtest/gtest.h>

#include "lobby/lobby_test_state.hpp"

namespace {

using testing_support::eval_in;
using testing_support::LobbyTestState;

// The game state sends, so it is both sender and receiver, while the application state only
// receives. The platform records one message although two states take it.
TEST(StateMessages, AMessageReachesEveryStateTheSendersIncludedAndRecordsComeBackEqual) {
  LobbyTestState t({.info = {.kind = host::StateKind::application}});
  auto game = t.lobby_state({.kind = host::StateKind::game});
  const char* receiver = R"(
    got = {}
    lobby.register_luaState_event('map_to_enter', function(data) got[#got + 1] = data end)
  )";
  t.run(receiver);
  ASSERT_TRUE(game->run_string(receiver).ok);
  const char* sent = "{map_name = 'arena', list = {1, 2.5, 'three', {deep = {true, false}}}, "
                     "empty = {}, n = -7}";
  ASSERT_TRUE(game->run_string(std::string("lobby.send_luastate_broadcast('map_to_enter', ") +
                               sent + ")").ok);
  EXPECT_EQ(t.eval("#got"), "0");  // delivered on the frame loop, not inside the send
  t.frame();
  // Run in each state, so the received table is compared with one built there from the same
  // literal. math.type tells the integer 1 from the float 1.0, which == would accept. The first
  // loop catches changed or added keys, the second lost ones, and #got == 1 rules out a second
  // delivery. The second raw string opens with the bracket that closes the call to equal.
  const std::string same = R"(
    (function()
      local function equal(a, b)
        if type(a) ~= type(b) then return false end
        if type(a) ~= 'table' then return a == b and math.type(a) == math.type(b) end
        for k, v in pairs(a) do if not equal(v, b[k]) then return false end end
        for k in pairs(b) do if a[k] == nil then return false end end
        return true
      end
      return #got == 1 and equal(got[1], )" + std::string(sent) + R"()
    end)()
  )";
  EXPECT_EQ(t.eval(same), "true");
  EXPECT_EQ(eval_in(game->lua(), same), "true");
  EXPECT_TRUE(t.logged("on_luastate_notify, key[map_to_enter], #data_str["));
  EXPECT_EQ(t.platform().messages().size(), 1u);
  EXPECT_EQ(t.platform().messages()[0].from, t.platform().id_of(*game));
}

TEST(StateMessages, CallbacksOfAKeyRunInOrderAheadOfTheEventsOwnHandlers) {
  LobbyTestState t;
  // The event handler is registered first yet runs last, so the order rests on the kind of
  // registration. The send passes no data, but select('#', ...) gives 1: the callback still gets
  // one argument, nil.
  t.run(R"(
    got = {}
    lobby.register_event('luaState广播', function(key, data)
      got[#got + 1] = 'event:' .. key .. ':' .. select('#', data)
    end)
    lobby.register_luaState_event('同步账号信息', function(...)
      got[#got + 1] = 'first:' .. select('#', ...) .. tostring((...))
    end)
    lobby.register_luaState_event('同步账号信息', function(data) got[#got + 1] = 'second' end)
    lobby.send_luastate_broadcast('同步账号信息')
  )");
  t.frame();
  EXPECT_EQ(t.eval("table.concat(got, ',')"), "first:1nil,second,event:同步账号信息:1");
  EXPECT_TRUE(t.logged("register_luaState_event: 同步账号信息"));
  EXPECT_TRUE(t.logged("luaState广播, name: 同步账号信息"));
}

TEST(StateMessages, AFailingCallbackStopsTheMessageInThatStateAndReachesTheHost) {
  LobbyTestState t({.info = {.kind = host::StateKind::application}});
  auto other = t.lobby_state({});
  t.run(R"(
    got = {}
    lobby.register_luaState_event('退出', function(data) error('exit failed') end)
    lobby.register_luaState_event('退出', function(data) got[#got + 1] = 'second' end)
    lobby.register_event('luaState广播', function() got[#got + 1] = 'startup' end)
  )");
  ASSERT_TRUE(other->run_string(R"(
    got = {}
    lobby.register_event('luaState广播', function(key) got[#got + 1] = key end)
    lobby.send_luastate_broadcast('退出', {})
  )").ok);
  // The frame returns the error lines of both states, so a single entry means the failure was
  // reported once and the sender's own delivery raised nothing. In the failing state the error
  // skips the second callback and the event's handler too.
  const auto errors = t.frame();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("exit failed"), std::string::npos);
  EXPECT_EQ(t.eval("#got"), "0");
  EXPECT_EQ(eval_in(other->lua(), "table.concat(got)"), "退出");  // the other state goes on
}

TEST(StateMessages, AKeyNobodyHandlesIsOnlyLoggedOnArrival) {
  LobbyTestState t;
  t.lobby_state({});
  t.frame();  // the answers to what the wrappers asked while they loaded
  t.run("lobby.send_luastate_broadcast('nobody', 1)");
  // Cleared between the send and the delivery, so the lines compared below come from the arrival
  // alone. Both states write to this log, hence two equal lines. The [1] is the length of the
  // packed data: the number 1 takes one byte.
  t.logs.clear();
  EXPECT_TRUE(t.frame().empty());
  const auto info = t.lines(host::Level::info);
  EXPECT_EQ(info, (std::vector<std::string>(2, "on_luastate_notify, key[nobody], #data_str[1]")));
}

TEST(StateMessages, BytesThatDoNotUnpackReachNoHandler) {
  LobbyTestState t;
  // Called directly, without a send that would pack the data itself. The raw string leaves the
  // escape to Lua, which makes one byte of it.
  t.run(R"(
    lobby.register_event('luaState广播', function() reached = true end)
    ok, err = pcall(lobby_events.on_luastate_notify, 'k', '\xc1')
  )");
  EXPECT_EQ(t.eval("tostring(ok) .. tostring(reached)"), "falsenil");
  EXPECT_TRUE(t.logged("on_luastate_notify, key[k], #data_str[1]"));
}

TEST(StateMessages, ValuesTheCodecCannotCarryAreRefusedAtTheSender) {
  LobbyTestState t;
  // A function, then a table that contains itself. The empty message list at the end shows that
  // the refusal comes before anything is handed to the platform.
  for (const char* data : {"print", "(function() local r = {} r.r = r return r end)()"}) {
    EXPECT_EQ(t.eval(std::string("pcall(lobby.send_luastate_broadcast, 'k', ") + data + ")"),
              "false")
        << data;
  }
  EXPECT_EQ(t.eval("pcall(lobby.send_luastate_broadcast, nil, 1)"), "false");
  EXPECT_TRUE(t.platform().messages().empty());
}

TEST(StateMessages, AStateThatEndedReceivesNothingMore) {
  LobbyTestState t;
  auto other = t.lobby_state({});
  EXPECT_NE(t.platform().id_of(*other), 0);
  t.run("lobby.send_luastate_broadcast('k', 1)");
  t.end_state(other);  // it leaves the platform with its wrapper, before the delivery
  // Registered after the send but before the frame, and still called: callbacks are looked up at
  // delivery.
  t.run("lobby.register_luaState_event('k', function(v) got = v end)");
  EXPECT_TRUE(t.frame().empty());
  EXPECT_EQ(t.eval("got"), "1");
}

}  // namespace
