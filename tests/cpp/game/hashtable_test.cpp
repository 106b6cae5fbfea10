// The typed store: entries by two keys with their type, weak keys at both
// levels, and its errors.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

TEST(GameHashtable, SavesAndLoadsTypedEntries) {
  TestState s;
  s.start_up();
  // Saving nil still makes an entry: loading 'n' later gives nil, not the default 0 that an
  // unknown label gets.
  s.run("h = base.hashtable(); h:save('a', 'b', 'int', 3); h:save('a', 'n', 'int', nil)");
  // The order matters, since all cases work on the same h: the loads that expect 3 must run before
  // 'a', 'b' is flushed. save and the flush calls return nothing true, so "or" goes on to the
  // load.
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"h:load('a', 'b', 'int', 0)", "3"},
      {"h:load('a', 'z', 'int', 0)", "0"},
      {"h:load('q', 'b', 'int', 0)", "0"},
      {"h:load('a', 'n', 'int', 0)", "nil"},  // saved as nothing
      {"select(2, pcall(h.load, h, 'a', 'b', 'real', 0))", "存储类型为[int]，不能将其读取为[real]"},
      {"select(2, pcall(h.save, h, nil, 'b', 'int', 1))", "目录不存在"},
      {"select(2, pcall(h.load, h, 'a', nil, 'int', 1))", "标签不存在"},
      {"(h:flush_child('never', 'b') or h:load('a', 'b', 'int', 0))", "3"},
      {"(h:flush_child('a', 'b') or h:load('a', 'b', 'int', 0))", "0"},
      {"(h:save('x', 1, 'int', 1) or h:flush_parent('x') or h:load('x', 1, 'int', 5))", "5"},
      {"(h:save('y', 1, 'int', 1) or h:flush() or h:load('y', 1, 'int', 6))", "6"},
      {"type(base.Hashtable.t)", "table"},
  };
  for (const auto& c : cases) {
    std::string value = s.eval(c.expression);
    // An error raised from the evaluated chunk starts with its position, as in "(eval):1: ". Only
    // such values are cut after the first ": "; other results are compared whole.
    if (const auto colon = value.find(": "); colon != std::string::npos && value.rfind("(eval)", 0) == 0) {
      value = value.substr(colon + 2);
    }
    EXPECT_EQ(value, c.value) << c.expression;
  }
}

TEST(GameHashtable, KeysAreHeldWeakly) {
  TestState s;
  s.start_up();
  // k1 and k2 lose their last strong reference when the block ends, so the collection may drop
  // their entries. String keys are not removed from weak tables, so 'fixed' and 'kept' stay.
  s.run(R"(
    h = base.hashtable()
    do local k1, k2 = {}, {}; h:save(k1, 'v', 'int', 1); h:save('fixed', k2, 'int', 2) end
    h:save('fixed', 'kept', 'int', 3)
    collectgarbage(); collectgarbage()
    first, second = 0, 0
    for _ in pairs(h.t) do first = first + 1 end
    for _ in pairs(h.t.fixed) do second = second + 1 end
  )");
  // Two counts of one joined as text, not eleven: 'fixed' at the outer level and 'kept' inside it.
  EXPECT_EQ(s.eval("first .. second"), "11");
}

}  // namespace
