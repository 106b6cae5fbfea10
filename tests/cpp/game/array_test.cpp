// The length-tracked array: defaults stored on read, the length, and the
// operations with their errors at the caller's position.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

struct ArrayState {
  ArrayState() {
    state.start_up();
    // items lists what pairs visits and then the length, so a row checks contents and length
    // together. fails returns the error message, or "no error" if the call went through.
    state.run(R"(
      function items(a)
        local out = {}
        for i, v in pairs(a) do out[#out + 1] = i .. '=' .. tostring(v) end
        return table.concat(out, ' ') .. ' #' .. #a
      end
      function fails(f) local ok, e = pcall(f); return not ok and e or 'no error' end
    )");
  }
  TestState state;
};

TEST(GameArray, RowsOfReadsWritesAndOperations) {
  ArrayState s;
  // Reading a[5] stores the default there without changing the length. A later a[5] = 9 then hits
  // an existing key, Lua calls no __newindex, and the length stays 2. A function as default is
  // called once per index: a[2] twice gives 1, a[3] gives 2, hence "112".
  struct Case {
    const char* code;  // builds `a`, then the value of `result`
    const char* result;
  } cases[] = {
      {"a = base.array(0); result = a[5] .. ' ' .. tostring(rawget(a, 5)) .. ' #' .. #a", "0 0 #0"},
      {"a = base.array(0, {1, 2}); local _ = a[5]; a[5] = 9; result = items(a)", "1=1 2=2 #2"},
      {"a = base.array(''); a[3] = nil; result = items(a)", "1= 2= 3= #3"},
      {"a = base.array(nil); a[3] = 'c'; result = items(a)", " #3"},
      {"a = base.array(nil, {1, 2, 3}); a:set_len(0); a[1] = 'x'; a[2] = 'y'; result = items(a)",
       "1=x 2=y #2"},
      {"a = base.array(0, {1, 2, 3, 4}); a:set_len(2); result = tostring(rawget(a, 3)) .. items(a)",
       "nil1=1 2=2 #2"},
      {"a = base.array(0, {1, 2}); a:insert(3, 'z'); a:insert(1, 'a'); result = items(a)",
       "1=a 2=1 3=2 4=z #4"},
      {"a = base.array(0, {1, 2, 3}); a:remove(4); a:remove(1); result = items(a)", "1=2 #1"},
      {"a = base.array(0); a:remove(0); a:remove(1); result = items(a)", " #0"},
      {"a = base.array(0, {5}); result = a:random()", "5"},
      {"n = 0; a = base.array(function() n = n + 1; return n end); result = a[2] .. a[2] .. a[3]",
       "112"},
      {"b = base.array(7, {1}); b._len = 3; a = base.array(0, {9, 9, 9, 9}); a:convert(b); result = items(a)",
       "1=1 2=7 3=7 #3"},
      {"a = base.array(0, {1, 2}); a:convert(); result = items(a)", " #0"},
      {"a = base.array(0, {1, 2}); local out = {} for i, v in a:ipairs() do out[#out+1] = v end "
       "result = table.concat(out, ',')", "1,2"},
  };
  for (const auto& c : cases) {
    // The rows share one Lua state, so each must build its own a and set result anew.
    s.state.run(c.code);
    EXPECT_EQ(s.state.eval("result"), c.result) << c.code;
  }
}

TEST(GameArray, ErrorsNameTheCallersLine) {
  ArrayState s;
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"local _ = a[0]", "数组取值索引必须大于0，但使用的索引是[0]"},
      {"a[-1] = 1", "数组赋值索引必须大于0，但使用的索引是[-1]"},
      {"a:insert(0, 1)", "数组插入索引必须大于0，但使用的索引是[0]"},
      {"a:insert(4, 1)", "数组插入索引不能大于[3]，但使用的索引是[4]"},
      {"a:remove(0)", "数组抽出索引必须大于0，但使用的索引是[0]"},
      {"a:remove(4)", "数组抽出索引不能大于[3]，但使用的索引是[4]"},
      {"base.array(0):random()", "不能对大小为0的数组取随机值"},
      {"local _ = a.name", "数组的索引必须是整数，但使用的是[name]"},
      {"a[1.5] = 1", "数组的索引必须是整数，但使用的是[1.5]"},
  };
  for (const auto& c : cases) {
    s.state.run("a = base.array(0, {1, 2})\nfunction probe()\n  " + std::string(c.call) + "\nend");
    EXPECT_EQ(s.state.eval("fails(probe)"), std::string("(test):3: ") + c.error) << c.call;
  }
}

}  // namespace
