// The stand-in score service: each scripted answer reaches the asking state
// through the pump after its delay, and a state that left hears nothing.
#include <gtest/gtest.h>

#include <string>

#include "test_state.hpp"

namespace {

using host::HeadlessScores;
using testing_support::TestState;

// Keeps each answer in `got` as "id outcome" or "id outcome:value". A table value is cut down to
// its key names, sorted because `pairs` promises no order, so {Drovask = 1, Maltrune = true}
// answering query 1 reads "1 ok:Drovask,Maltrune". `math.tointeger` makes an id that arrives as
// 1.0 print as "1".
constexpr const char* kReceiver = R"(
  got = {}
  score_events = {on_read_only_scores = function(id, outcome, value)
    local text = outcome
    if type(value) == 'table' then
      local names = {}
      for name in pairs(value) do names[#names + 1] = name end
      table.sort(names)
      text = text .. ':' .. table.concat(names, ',')
    elseif value ~= nil then
      text = text .. ':' .. tostring(value)
    end
    got[#got + 1] = math.tointeger(id) .. ' ' .. text
  end}
)";

TEST(ScoreService, ScriptedAnswersReachTheAskingStateThroughThePump) {
  TestState t;
  t.run(kReceiver);
  auto& scores = t.stand_ins.scores;
  scores.attach(*t.state);
  struct Case {
    const char* what;
    void (*script)(HeadlessScores&);
    const char* heard;
  } cases[] = {
      {"a table", [](HeadlessScores& s) { s.answer_table({{"Drovask", std::int64_t{1}}, {"Maltrune", true}}); },
       "ok:Drovask,Maltrune"},
      {"an error", [](HeadlessScores& s) { s.answer_error(503); }, "error:503"},
      {"a time-out", [](HeadlessScores& s) { s.answer_timeout(); }, "timeout"},
  };
  // The expected ids count on from 1 across the cases, because all of them ask the same service.
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.script(scores);
    scores.set_delay(100);
    t.run("got = {}");
    scores.query_read_only(*t.state, "readonly", 4, "Drovask");
    ++id;
    // The delay is 100: after 50 nothing may have come, and the next 60 make 110, which is past
    // it.
    t.driver->frame(50);
    EXPECT_EQ(t.eval("#got"), "0") << "not before the delay";
    t.driver->frame(60);
    EXPECT_EQ(t.eval("got[1]"), std::to_string(id) + " " + c.heard);
    EXPECT_FALSE(scores.waiting());
  }
  // Checked before the queries below, which would add to the count.
  ASSERT_EQ(scores.queries().size(), 3u);
  EXPECT_EQ(scores.queries()[0].map_handle, "readonly");
  EXPECT_EQ(scores.queries()[0].kind, 4);
  EXPECT_EQ(scores.queries()[0].game, "Drovask");

  // No answer at all, and a state that left before its answer.
  scores.answer_nothing();
  scores.query_read_only(*t.state, "readonly", 4, "x");
  EXPECT_FALSE(scores.waiting());
  // An answer is under way when the state detaches. The delay of 100 set in the loop still holds,
  // so the frame of 200 would have delivered it.
  scores.answer_error(1);
  scores.query_read_only(*t.state, "readonly", 4, "x");
  scores.detach(*t.state);
  t.run("got = {}");
  t.driver->frame(200);
  EXPECT_EQ(t.eval("#got"), "0");
  auto other = t.another_state();
  scores.query_read_only(*other, "readonly", 4, "x");
  EXPECT_FALSE(scores.waiting()) << "a state that never enrolled is not answered";
}

}  // namespace
