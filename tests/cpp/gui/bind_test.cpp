// Bind paths and the bind store: watchers, writes, rows, the enclosing store.
#include "gui/bind/bind_path.hpp"
#include "test_state.hpp"

namespace {

using framework::bind::Key;
using framework::bind::Keys;
using testing_support::TestState;

TEST(BindPath, ParsesNamesAndIndexes) {
  // An empty optional means the text is refused as a whole; no prefix of it is returned. A quoted
  // key in brackets may hold a dot, so "x.y" stays one key, while an unquoted word in brackets is
  // an error. Indexes are written as std::int64_t because they are compared as integers, not as
  // names.
  struct Case {
    const char* text;
    std::optional<Keys> keys;
  };
  const Case cases[] = {
      {"title", Keys{"title"}},
      {"a.b.c", Keys{"a", "b", "c"}},
      {"list[2].name", Keys{"list", std::int64_t{2}, "name"}},
      {"m[\"x.y\"][3]", Keys{"m", "x.y", std::int64_t{3}}},
      {"m['k']", Keys{"m", "k"}},
      {"_a1.标题", Keys{"_a1", "标题"}},
      {"", std::nullopt},
      {"1abc", std::nullopt},
      {"a.", std::nullopt},
      {"a..b", std::nullopt},
      {"a[]", std::nullopt},
      {"a[1", std::nullopt},
      {"a[x]", std::nullopt},
      {"a b", std::nullopt},
      {"a['open", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(framework::bind::parse_path(c.text), c.keys) << c.text;
  }
}

TEST(BindPath, CacheKeepsOneParsePerText) {
  framework::bind::PathCache cache;
  // Comparing the pointers, not the keys, is what proves that the second lookup reuses the first
  // parse. Text that doesn't parse is reported as a null pointer.
  const Keys* first = cache.find("a.b");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.find("a.b"), first);
  EXPECT_EQ(cache.find("a..b"), nullptr);
}

// A started state with a helper `reg(store, node, prop, log)` that
// registers a watcher appending "name:args" to `log`.
struct BindState : TestState {
  // `reg` must load the node before it assigns to `store.watch`, because the assignment registers
  // the watcher against the node loaded last. The watcher drops its `level` argument and joins the
  // rest with colons, so sub-keys and value read as "l:width:10". `log_text` empties the log as it
  // returns it, so each call shows only what happened since the previous one.
  BindState() {
    start_up();
    run(R"(
      seen = {}
      function watcher(name)
        return function(level, ...)
          local parts = {name}
          for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
          seen[#seen + 1] = table.concat(parts, ':')
        end
      end
      function reg(store, node, prop, name)
        store:load(node)
        store.watch[prop] = watcher(name)
      end
      function log_text() local t = table.concat(seen, ' ') seen = {} return t end
    )");
  }
};

TEST(Bind, WriteRules) {
  struct Case {
    const char* name;
    const char* script;  // runs with `s` a fresh store, `api` its interface
    const char* expected;  // an expression
    const char* value;
  };
  // In the case with two literals, 'B' replaces 'A' at registration without running a watcher, and
  // the later write of 'X' reaches both. In the case of the replaced record, `old` still leads to
  // the watched level, so `old.b = 8` is logged, while `api.a.b` reads 7 from the plain record put
  // in its place.
  const Case cases[] = {
      {"the template literal is the first value",
       "reg(s, {text = 'Hello', bind = {text = 'title'}}, 'text', 'w')", "api.title", "Hello"},
      {"watchers run in registration order, the later literal is stored",
       "reg(s, {text = 'A', bind = {text = 'title'}}, 'text', 'one')\n"
       "reg(s, {text = 'B', bind = {text = 'title'}}, 'text', 'two')\n"
       "r = api.title; api.title = 'X'",
       "r .. ' ' .. log_text()", "B one:X two:X"},
      {"an equal value still runs the watchers",
       "reg(s, {text = 'A', bind = {text = 't'}}, 'text', 'w')\napi.t = 'A'; api.t = 'A'",
       "log_text()", "w:A w:A"},
      {"a watcher sees the previous value while the write runs",
       "s:load({text = 'old', bind = {text = 't'}})\n"
       "s.watch.text = function(level, v) seen[#seen + 1] = level.t .. '>' .. v end\napi.t = 'new'",
       "log_text() .. ' ' .. api.t", "old>new new"},
      {"writing nothing runs the watchers with nil and empties the key",
       "reg(s, {text = 'A', bind = {text = 't'}}, 'text', 'w')\napi.t = nil",
       "log_text() .. ' ' .. tostring(api.t)", "w:nil nil"},
      {"a key without watchers is only stored",
       "api.free = 5", "api.free .. ' ' .. log_text()", "5 "},
      {"dotted paths are written key by key on sub-interfaces",
       "reg(s, {text = 1, bind = {text = 'a.b.c'}}, 'text', 'w')\napi.a.b.c = 9",
       "log_text()", "w:9"},
      {"a record on an intermediate key replaces it and calls nobody",
       "reg(s, {text = 1, bind = {text = 'a.b'}}, 'text', 'w')\nold = api.a\n"
       "api.a = {b = 7}; old.b = 8",
       "log_text() .. ' ' .. api.a.b", "w:8 7"},
      {"sub-keys come before the value",
       "reg(s, {layout = {width = 1}, bind = {layout = {width = 'w', height = 'h'}}}, 'layout', 'l')\n"
       "api.w = 10; api.h = 20",
       "log_text() .. ' ' .. api.w", "l:width:10 l:height:20 10"},
      {"nested sub-keys, outermost first",
       "reg(s, {font = {}, bind = {font = {shadow = {x = 'sx'}}}}, 'font', 'f')\napi.sx = 3",
       "log_text()", "f:shadow:x:3"},
      {"a property the node does not bind registers nothing",
       "reg(s, {text = 'A', bind = {other = 't'}}, 'text', 'w')\napi.t = 1",
       "log_text()", ""},
      {"row indexes follow the path, outermost first",
       "s:push(); s:index(2); s:push(); s:index(3)\n"
       "reg(s, {text = 'r', bind = {text = 'title'}}, 'text', 'w')\ns:pop(); s:pop()\n"
       "r = api.title[2][3]; api.title[2][3] = 'Z'",
       "r .. ' ' .. log_text() .. ' ' .. #s.array", "r w:Z 0"},
  };
  for (const auto& c : cases) {
    // Every case gets its own state, so watchers, stored values and log lines can't carry over
    // from one case to the next.
    BindState state;
    state.run("s = base.bind(); api = s.api\n" + std::string(c.script));
    // Lua evaluates the operands from left to right, so an expression that reads `log_text()`
    // before `api` values sees the log as the script left it.
    EXPECT_EQ(state.eval(c.expected), c.value) << c.name;
  }
}

TEST(Bind, ARowMadeLaterStartsFromItsLiteral) {
  BindState state;
  // 'early' is written to row 2 before that row has a watcher. Registering the row afterwards
  // stores its own literal over it, so the value set by hand is lost.
  state.run(R"(
    s = base.bind(); api = s.api
    s:push(); s:index(1)
    reg(s, {text = 'lit', bind = {text = 'title'}}, 'text', 'w')
    api.title[2] = 'early'
    s:index(2)
    reg(s, {text = 'lit2', bind = {text = 'title'}}, 'text', 'w')
    s:pop()
  )");
  EXPECT_EQ(state.eval("api.title[2]"), "lit2");
}

TEST(Bind, WalkingIntoAPlainValueLogsAndRegistersNothing) {
  BindState state;
  // The path 'a.b' needs a level at `a`, but 5 is already stored there. Registration logs an error
  // instead of raising one, so the script runs to its end.
  state.run(R"(
    s = base.bind(); api = s.api
    api.a = 5
    reg(s, {text = 1, bind = {text = 'a.b'}}, 'text', 'w')
  )");
  const auto errors = state.lines(host::Level::error);
  // The assertion stops the test before `errors[0]` is read from an empty list. The comparison
  // then uses `rfind` at position 0 as a prefix test, since the stack trace that follows varies.
  ASSERT_EQ(errors.size(), 1u);
  // The key list in the framework's JSON text, then the value and the stack.
  EXPECT_EQ(errors[0].rfind("错误的 bind 类型, key ：\t" + state.eval("base.json.encode({'a', 'b'})") +
                                "\tvalue : \t5\tstack traceback:",
                            0),
            0u)
      << errors[0];
  EXPECT_EQ(state.eval("api.a"), "5");
}

TEST(Bind, ABadPathRaises) {
  BindState state;
  EXPECT_EQ(state.eval("select(2, pcall(reg, base.bind(), {text = 1, bind = {text = 'a..b'}}, "
                       "'text', 'w')):match('bad bind path: a..b') ~= nil"),
            "true");
}

TEST(Bind, RowPathsActOnTheEnclosingStoreToo) {
  BindState state;
  // `push` adds a 0 to the row path and `index` sets its last entry, so push, index(4), push gives
  // 4,0. Each step on `s` is repeated on `outer`. `switch_state` installs one path for each store
  // and returns the two it replaced, which lets the caller put them back.
  state.run(R"(
    outer = base.bind()
    s = base.bind(outer)
    s:push(); s:index(4); s:push()
    a, b = s:get_state()
    p1, p2 = s:switch_state({9}, {8, 7})
    c, d = s:get_state()
    s:switch_state(p1, p2)
    e, f = s:get_state()
    j = function(t) return table.concat(t, ',') end
  )");
  EXPECT_EQ(state.eval("j(a) .. ' ' .. j(b)"), "4,0 4,0");
  EXPECT_EQ(state.eval("j(c) .. ' ' .. j(d)"), "9 8,7");
  // The `s.array == p1` check compares identity: restoring puts the very same table back, not a
  // copy of it.
  EXPECT_EQ(state.eval("j(e) .. ' ' .. j(f) .. ' ' .. tostring(s.array == p1)"), "4,0 4,0 true");
  // Without an enclosing store the second result is still returned, as an explicit nil, so the
  // count stays 2.
  EXPECT_EQ(state.eval("select('#', base.bind():get_state()) .. ' ' .. tostring(select(2, base.bind():get_state()))"),
            "2 nil");
  EXPECT_EQ(state.eval("s.watch.anything"), "nil");
}

TEST(Bind, AWatcherMayYield) {
  BindState state;
  // The write runs inside a coroutine, and its first watcher yields halfway. The value is stored
  // only after all watchers have finished, so `mid` still reads 'a' while the write is suspended.
  // The second resume finishes the first watcher, runs the second, and then stores 'x'.
  state.run(R"(
    s = base.bind(); api = s.api
    s:load({text = 'a', bind = {text = 't'}})
    s.watch.text = function(level, v) seen[#seen + 1] = 'before' .. v; coroutine.yield(); seen[#seen + 1] = 'after' .. v end
    s.watch.text = watcher('second')
    co = coroutine.create(function() api.t = 'x' end)
    coroutine.resume(co)
    mid = log_text() .. '|' .. tostring(api.t)
    assert(coroutine.resume(co))
  )");
  EXPECT_EQ(state.eval("mid"), "beforex|a");
  EXPECT_EQ(state.eval("log_text() .. '|' .. api.t"), "afterx second:x|x");
}

TEST(Bind, NestedRecordsAreBoundedInDepth) {
  BindState state;
  // `nested` wraps the path 'p' in the given number of tables. 100 levels register and fire
  // normally, while 300 exceed the limit of 254 and must raise a Lua error that `pcall` can catch.
  state.run(R"(
    function nested(depth)
      local record = 'p'
      for _ = 1, depth do record = {x = record} end
      return record
    end
    s = base.bind(); api = s.api
    reg(s, {x = 1, bind = nested(100)}, 'x', 'w')
    api.p = 7
    deep = select(2, pcall(reg, base.bind(), {x = 1, bind = nested(300)}, 'x', 'w'))
  )");
  EXPECT_EQ(state.eval("#log_text() > 0"), "true");
  EXPECT_EQ(state.eval("deep:match('bind record nested deeper than 254 levels') ~= nil"), "true") << state.eval("deep");
}

}  // namespace
