// Package update requests by broadcast: what "update_map" and "remove_map"
// carry, answers matched to their own request only (also across states
// whose request counts agree), and the waiting form.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// Both states run the same script, so their request counts agree and an id made from the count
// alone would be the same in both.
TEST(UpdateBroadcast, RequestsCarryIdsNoOtherStateSendsAndAnswersReachOnlyTheirRequest) {
  TestState t;
  t.start_up();
  auto other = t.another_state();
  ASSERT_TRUE(other->require("base").ok);
  // The requests stay in globals because start writes the id into the request's seq field, which
  // the checks read back later.
  const char* requests = R"(
    update = require 'base.update'
    finished = {}
    first = {maps = {'a'}, mode = 'x', on_finish = function(ok, msg) finished[#finished + 1] = {1, ok, msg} end}
    second = {maps = {'b'}, on_finish = function(ok, msg) finished[#finished + 1] = {2, ok, msg} end}
    update.start(first)
    update.start(second)
    update.start({maps = {'c'}})
    update.remove({})
  )";
  t.run(requests);
  // This state's script runs first, so entries 0 to 3 of the broadcasts are its own and 4 to 7 the
  // other state's.
  ASSERT_TRUE(other->run_string(requests).ok);
  t.driver->frame(16);

  const auto& sent = t.stand_ins.app.broadcasts();
  // Two states times three updates and one removal make 8; the check is fatal because the lines
  // below index into the list.
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_NE(t.eval("first.seq"), t.eval("second.seq"));
  EXPECT_NE(t.eval("first.seq"), testing_support::eval_in(other->lua(), "first.seq"));
  EXPECT_EQ(sent[3], "[\n\t\"remove_map\",\n\t[\n\t]\n]");
  EXPECT_NE(sent[0].find("\"maps\""), std::string::npos);
  EXPECT_NE(sent[0].find("\"mode\""), std::string::npos);
  EXPECT_NE(sent[0].find("\"seq\""), std::string::npos);
  // The callback sits in the same table as maps and mode but must not be sent.
  EXPECT_EQ(sent[0].find("on_finish"), std::string::npos);

  // The other state answers this state's second request, twice, and one
  // of its own.
  ASSERT_TRUE(other->run_string(R"(
    base.game:send_broadcast('update_map_finish', )" + t.eval("second.seq") + R"(, false, 'no space')
    base.game:send_broadcast('update_map_finish', )" + t.eval("second.seq") + R"(, true, '')
    base.game:send_broadcast('update_map_finish', first.seq, true, '')
  )").ok);
  t.driver->frame(16);
  // The first answer uses up the request: the later success with the same id is dropped, so one
  // entry with false and 'no space' remains.
  EXPECT_EQ(t.eval("#finished"), "1");
  EXPECT_EQ(t.eval("finished[1][1]"), "2");
  EXPECT_EQ(t.eval("finished[1][2]"), "false");
  EXPECT_EQ(t.eval("finished[1][3]"), "no space");
  // The other state's own second request stays unanswered, although both answers to this state's
  // second request were sent from there.
  EXPECT_EQ(testing_support::eval_in(other->lua(), "#finished"), "1");
  EXPECT_EQ(testing_support::eval_in(other->lua(), "finished[1][1]"), "1");
}

TEST(UpdateBroadcast, TheWaitingFormResumesWithTheAnswer) {
  TestState t;
  t.start_up();
  t.run(R"(
    update = require 'base.update'
    request = {maps = {'a'}}
    co = require 'Res/script/common/base/co'
    co.async(function() result = {update.start_async(request)} end)
    ok, outside = pcall(update.start_async, {maps = {}})
  )");
  EXPECT_NE(t.eval("outside"), "");
  EXPECT_NE(t.eval("outside").find("cannot wrap coroutine by main thread!!!"), std::string::npos);
  // The only state here sends the answer to itself, so a broadcast also reaches its sender.
  t.run("base.game:send_broadcast('update_map_finish', request.seq, true, 'done')");
  t.driver->frame(16);
  // Both values of the answer come back as the return values of start_async, which the coroutine
  // packed into result.
  EXPECT_EQ(t.eval("result[1]"), "true");
  EXPECT_EQ(t.eval("result[2]"), "done");
}

}  // namespace
