// The LNI text parser: sections, entries, defaults and enumerations, what
// the LNI writer writes, and errors with the file key and line.
#include "game/lni/lni_text.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

struct LoaderState {
  LoaderState() { state.start_up(); }
  std::string eval(const std::string& e) { return state.eval(e); }
  TestState state;
};

TEST(LniText, SectionsBecomeRecordsWithDefaultsAndEnumerations) {
  LoaderState s;
  // The enumeration stands before its first use, since an unknown bare name is an error. The empty
  // table passed last means there are no earlier results to build on.
  s.state.run(R"(
    records, defaults, enums = base.game.lni.loader(
      "-- a comment\n[enum]\nFIRE = 'fire'\n[default]\nkind = FIRE\nlist = {1, 2}\n" ..
      "[a]\nhp = 10 -- trailing\nname = \"A\\tb\"\n[b]\nkind = 'ice'\nmix = {x = 1, 2, {3}, 'nested'}\n",
      'lib:/T.ini', {})
  )");
  // In mix the keyed x takes no position, so 2 is item 1, {3} is item 2 and 'nested' is item 3;
  // the joined "123" is x, item 1 and the inner 3.
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"records.a.hp", "10"},
      {"records.a.name", "A\tb"},
      {"records.a.kind", "fire"},
      {"records.b.kind", "ice"},
      {"records.a.list ~= records.b.list and records.a.list[2]", "2"},  // copies
      {"records.b.mix.x .. records.b.mix[1] .. records.b.mix[2][1]", "123"},
      {"records.b.mix[3]", "nested"},
      {"defaults.kind", "fire"},
      {"enums.FIRE", "fire"},
      {"records.default == nil and records.enum == nil", "true"},
  };
  for (const auto& c : cases) EXPECT_EQ(s.eval(c.expression), c.value) << c.expression;

  // A record named again takes the new fields over its old ones.
  s.state.run("base.game.lni.loader('[a]\\nhp = 11\\n', 'f', {records, defaults, enums})");
  // Passing the three earlier results back in continues them: hp becomes 11 while the name from
  // the first text stays.
  EXPECT_EQ(s.eval("records.a.hp .. records.a.name"), "11A\tb");
}

TEST(LniText, ReadsWhatTheLniWriterWrites) {
  LoaderState s;
  // The name holds a quote, a line break and a backslash, which the writer must escape in a way
  // the parser undoes. The written table comes back as the section "root".
  s.state.run(R"(
    local writer = require 'Res/script/common/base/lni_writer'
    original = {name = "it's\n\\", n = -3, r = 1.5, big = 1e20, t = true, f = false,
                inner = {x = 1, deep = {'a', 'b'}, [7] = 'seven'}, neg = -2.25}
    text = writer(original)
    back = base.game.lni.loader(text, 'written', {}).root
  )");
  for (const char* field : {"name", "n", "r", "big", "t", "f", "neg", "inner.x", "inner.deep[1]",
                            "inner.deep[2]", "inner[7]"}) {
    const std::string f(field);
    // math.type tells the integer 1 from the float 1.0, which == treats as equal. For texts and
    // booleans it gives nil on both sides, so the second comparison decides.
    EXPECT_EQ(s.eval("math.type(back." + f + ") == math.type(original." + f + ") and back." + f +
                     " == original." + f),
              "true")
        << field << " in " << s.eval("text");
  }
}

TEST(LniText, MalformedTextNamesTheFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"x = 1\n", "lib:/T.ini:1: an entry before the first section"},
      {"[a]\nx = \n", "lib:/T.ini:2: a value expected"},
      {"[a]\n\nx = 'open\n", "lib:/T.ini:3: a text without its closing quote"},
      {"[a]\nx = {1, 2\n", "lib:/T.ini:2: a table without '}'"},
      {"[a]\nx = UNKNOWN\n", "lib:/T.ini:2: unknown name 'UNKNOWN'"},
      {"[a\n", "lib:/T.ini:1: a section name without ']'"},
      {"[a]\nx 1\n", "lib:/T.ini:2: '=' expected after the key"},
      {"[a]\nx = 1 2\n", "lib:/T.ini:2: unexpected text after the entry"},
      {"[a]\nx = 1x\n", "lib:/T.ini:2: not a number: 1x"},
      {"[a]\nx = '\\q'\n", "lib:/T.ini:2: unknown escape '\\q'"},
  };
  for (const auto& c : cases) {
    LoaderState s;
    lua_State* L = s.state.L();
    // Handing the text over as a global avoids quoting it inside Lua source, where its own quotes
    // and backslashes would need escaping.
    lua_pushstring(L, c.text);
    lua_setglobal(L, "text");
    // Drops any position Lua puts before the message, so the comparison starts at the file key.
    EXPECT_EQ(s.eval("select(2, pcall(base.game.lni.loader, text, 'lib:/T.ini', {}))"
                     ":match('lib:/T.ini:.*$')"),
              c.error)
        << c.text;
  }
  std::string deep = "[a]\nx = ";
  // The bound is included, so the text opens kMaxDepth + 1 tables. parse is called directly here,
  // so the error arrives as a C++ exception and not as a Lua error.
  for (int i = 0; i <= game::lni::kMaxDepth; ++i) deep += "{";
  EXPECT_THROW(game::lni::parse(deep, "deep"), game::lni::ParseError);
}

}  // namespace
