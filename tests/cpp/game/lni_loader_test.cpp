// The LNI table loader: packaging over libraries and listed folders,
// formulas, per-level records and formatted texts.
#include "game/lni_loader/formula.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TestState;

// A state whose main map is "main"; `files` maps "<library>|<path>" to a
// text, `reads` lists every read in order.
struct LoaderState {
  LoaderState() : state(Setup{.info = {.main_map_name = "main"}}) {
    state.start_up();
    // loadfile notes a read before looking it up, so requests for files that do not exist are
    // listed too. package clears reads but leaves files alone, so files set earlier in a test
    // still count in its later calls.
    state.run(R"(
      lni = base.game.lni
      files, reads = {}, {}
      function loadfile(lib, path)
        reads[#reads + 1] = lib .. '|' .. path
        return files[lib .. '|' .. path]
      end
      function package(name, lib)
        reads = {}
        return lni.packager(name, loadfile, lib)
      end
    )");
  }
  std::string eval(const std::string& e) { return state.eval(e); }
  void run(const std::string& code) { state.run(code); }
  TestState state;
};

TEST(LniPackaging, ReadsGlobalDefaultFirstThenTheLibraryDepthFirst) {
  LoaderState s;
  // The folder list of main mixes good and odd lines. Blank lines give nothing and the second
  // "one" is not read again. The line with two leading spaces and a carriage return names the
  // folder " two", with one space left.
  s.run(R"(
    files['global_default|T.ini'] = "[default]\nseed = 1\n[g]\nfrom = 'gd'\n"
    files['global_default|.iniconfig'] = "gsub\n"
    files['global_default|gsub/T.ini'] = "[default]\nlate = 2\n"
    files['main|T.ini'] = "[a]\nfrom = 'main'\n[default]\nown = 3\n"
    files['main|.iniconfig'] = "one\n\n  two\r\n  \none\n ../up\n/abs\n"
    files['main|one/T.ini'] = "[b]\nx = 1\n"
    files['main|one/.iniconfig'] = "deep\n"
    files['main|one/deep/T.ini'] = "[c]\nx = 2\n"
    files['main| two/T.ini'] = "[d]\nx = 3\n"
    records = package('T')
  )");
  // In each folder the table comes first, then its folder list, then the listed folders, each
  // finished before its sibling: one/deep is read before " two". A folder list is asked for even
  // where none exists.
  EXPECT_EQ(s.eval("table.concat(reads, ' ')"),
            "global_default|T.ini global_default|.iniconfig global_default|gsub/T.ini "
            "global_default|gsub/.iniconfig main|T.ini main|.iniconfig main|one/T.ini "
            "main|one/.iniconfig main|one/deep/T.ini main|one/deep/.iniconfig main| two/T.ini "
            "main| two/.iniconfig");
  // Values are joined as text: "12" is seed 1 and late 2, and "333" is b.own, c.own and d.x. own
  // is set below [a] in main's first file, so it reaches only the records read after it.
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"records.g.from .. records.a.from", "gdmain"},
      // Seeded from global_default as it stood after all its files.
      {"records.a.seed .. records.a.late", "12"},
      {"records.a.own", "nil"},  // set after the record
      {"records.b.own .. records.c.own .. records.d.x", "333"},
      {"records.g.own", "nil"},  // a library's defaults never reach another
  };
  for (const auto& c : cases) EXPECT_EQ(s.eval(c.expression), c.value) << c.expression;
  const auto warnings = s.state.lines(host::Level::warn);
  // Stops the test here if the count is off, since the lines below index the list. The refused
  // folders also left no reads in the list above.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "lni: refused the folder '../up' listed in main:/.iniconfig");
  EXPECT_EQ(warnings[1], "lni: refused the folder '/abs' listed in main:/.iniconfig");
}

TEST(LniPackaging, GlobalDefaultAloneAndTablesWithoutSubFolders) {
  LoaderState s;
  s.run(R"(
    files['global_default|.iniconfig'] = "sub\n"
    files['main|.iniconfig'] = "sub\n"
  )");
  // The comma operator runs package first and then reads the list it filled; the extra parentheses
  // keep the macro from taking the comma as an argument separator. Asking for global_default
  // itself reads that library once, not twice.
  EXPECT_EQ((s.run("package('T', 'global_default')"), s.eval("table.concat(reads, ' ')")),
            "global_default|T.ini global_default|.iniconfig global_default|sub/T.ini "
            "global_default|sub/.iniconfig");
  // Both libraries list "sub" at this point, yet for these names neither the list nor the folder
  // is read, leaving one read per library.
  for (const std::string name : {"Constant", "../config", "MAPINFO", "camera"}) {
    s.run("package('" + name + "')");
    EXPECT_EQ(s.eval("table.concat(reads, ' ')"),
              "global_default|" + name + ".ini main|" + name + ".ini");
  }
  // A loop of folder lists reads each file once.
  s.run(R"(
    files['main|.iniconfig'] = "a\na\n"
    files['main|a/.iniconfig'] = ".\n"
    package('T')
  )");
  // Four reads per library: the table and the folder list, at the root and in one sub folder.
  // global_default still lists "sub" from above; in main, the second "a" and the "." inside it add
  // nothing.
  EXPECT_EQ(s.eval("#reads"), "8");
}

TEST(LniPackaging, OnlyUnitDataGetsUnitTypeIds) {
  LoaderState s;
  s.run("files['main|UnitData.ini'] = '[abc]\\n[b]\\nUnitTypeID = 2488418\\n'");
  s.run("files['main|unitdata.ini'] = '[abc]\\n'");
  // The hash of "abc" is 2488418, which b already holds explicitly, so abc takes the next id,
  // 2488419. The name is compared with its case, so "unitdata" below gets no ids.
  EXPECT_EQ(s.eval("package('UnitData').abc.UnitTypeID"), "2488419");
  EXPECT_EQ(s.eval("package('unitdata').abc.UnitTypeID"), "nil");
  s.run("files['main|T.ini'] = '[a]\\nx = {'");
  // The match drops whatever stands before the file key, leaving the message with its library,
  // path and line.
  EXPECT_EQ(s.eval("select(2, pcall(package, 'T')):match('main:/T.ini:.*')"),
            "main:/T.ini:2: a table without '}'");
}

TEST(LniFormulas, CompiledPerLevel) {
  LoaderState s;
  // field = formula evaluated at each level, with a unit whose attack is 100.
  s.run(R"(
    unit = {get = function(_, name) return name == '攻击' and 100 or 0 end}
    function at_levels(formula, levels)
      local map = lni.initialize_computed({r = {max_level = levels}}).r
      map.computed = 'v = ' .. formula
      local chunk = load(map.computed.v, 'f', 't', {})
      local out = {}
      for level = 1, levels do out[#out + 1] = tostring(chunk(level, unit)) end
      return table.concat(out, ' ')
    end
  )");
  // A list as long as the level count gives its items unchanged. Otherwise the values run evenly
  // from the first item to the last, and items between them are not used: [10, 15, 30] over 4
  // levels steps by 20 / 3, giving 16.67 at level 2, not a value near 15. Such values are floats,
  // hence "10.0". _l runs from 0 at the first level to 1 at the last.
  struct Case {
    const char* formula;
    int levels;
    const char* values;
  } cases[] = {
      {"[10, 20, 30]", 3, "10 20 30"},
      {"[10, 30]", 3, "10.0 20.0 30.0"},
      {"[10, 30]", 1, "10"},
      {"[10, 15, 30]", 4, "10.0 16.666666666667 23.333333333333 30.0"},
      {"[7]", 2, "7 7"},
      {"'攻击' * 0.5", 2, "50.0 50.0"},
      {"_l", 3, "0.0 0.5 1.0"},
      {"_u:get('x') + 1", 1, "1"},
  };
  for (const auto& c : cases) {
    // The brackets need the equals signs: a formula such as [7] ends in "]", which would close a
    // plain long bracket one character early.
    EXPECT_EQ(s.eval("at_levels([==[" + std::string(c.formula) + "]==], " +
                     std::to_string(c.levels) + ")"),
              c.values)
        << c.formula;
  }
  // Builds a list of 50 even numbers for 50 levels, so level i must give exactly 2 * i, as an
  // integer without ".0". The closing bracket is added in the call below.
  std::string fifty = "[";
  std::string expected;
  for (int i = 1; i <= 50; ++i) {
    fifty += (i > 1 ? "," : "") + std::to_string(i * 2);
    expected += (i > 1 ? " " : "") + std::to_string(i * 2);
  }
  EXPECT_EQ(s.eval("at_levels('" + fifty + "]', 50)"), expected);
  // A later line for a field replaces it; lines without "=" are passed over.
  const auto map = game::formula::compile_computed(" a = 1 \n\nnothing\na = 2\nb=3", 1);
  // Only a and b are left. a keeps its first place in the order although its formula comes from
  // the later line.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].first, "a");
  // Looks for the second formula of a, which the generated code follows with a line break and a
  // closing parenthesis.
  EXPECT_NE(map[0].second.find("2\n)"), std::string::npos);
  EXPECT_EQ(map[1].first, "b");
}

TEST(LniFormulas, PreparedRecordsCompileTheirComputedText) {
  LoaderState s;
  // Records assigned after preparation, whether under a new name or over an old one, have their
  // computed text compiled as well.
  s.run(R"(
    result = lni.initialize_computed({a = {max_level = 2, computed = 'x = [1, 3]'}})
    result.b = {max_level = 1, computed = 'y = 2'}
    result.a = {max_level = 3, computed = 'z = [1, 2, 3]'}
  )");
  EXPECT_EQ(s.eval("type(result.a.computed.z) .. type(result.b.computed.y)"), "stringstring");
  EXPECT_EQ(s.eval("lni.normalize(result.a).computed.z ~= nil"), "true");
  // Iterating must show each record once: the replaced a is not counted twice.
  s.run("n = 0; for k in pairs(result) do n = n + 1 end");
  EXPECT_EQ(s.eval("n"), "2");
  // A computed text cannot be compiled without max_level, so the assignment raises and pcall's
  // second result is the message.
  EXPECT_NE(s.eval("select(2, pcall(function() result.c = {computed = 'x = 1'} end))"), "nil");
}

TEST(LniNormalize, EveryFieldBecomesALevelList) {
  LoaderState s;
  // Writes a normalized record as one line that can be compared. The keys are sorted because pairs
  // has no fixed order, tables show as T, and computed shows only its length, since it is a map of
  // formulas and not a level list.
  s.run(R"(
    function show(record)
      local r = lni.normalize(record)
      local keys = {}
      for k in pairs(r) do keys[#keys + 1] = k end
      table.sort(keys)
      local out = {}
      for _, k in ipairs(keys) do
        local v = r[k]
        local items = {}
        if k == 'computed' then items[1] = '#' .. #v
        else for i = 1, #v do items[i] = type(v[i]) == 'table' and 'T' or tostring(v[i]) end end
        out[#out + 1] = k .. '=' .. table.concat(items, ',')
      end
      return table.concat(out, ' ')
    end
  )");
  // Number lists are spread over the levels: 1 to 5 over three levels gives 1.0, 3.0, 5.0. Lists
  // of texts are repeated whole, even when their length equals max_level. Without max_level, or
  // with false, the length of the number list decides: a has four items, so the levels are 4
  // although b holds five texts. A level given in the record is replaced.
  struct Case {
    const char* record;
    const char* normalized;
  } cases[] = {
      {"{max_level = 3, a = {10, 30}}", "a=10.0,20.0,30.0 computed=#0 level=1,2,3 max_level=3,3,3"},
      {"{max_level = 3, a = {1, 2, 3, 4, 5}}", "a=1.0,3.0,5.0 computed=#0 level=1,2,3 max_level=3,3,3"},
      {"{max_level = 2, a = {5}, b = 'x'}", "a=5,5 b=x,x computed=#0 level=1,2 max_level=2,2"},
      {"{max_level = 2, a = {'p', 'q'}, e = {}}", "a=T,T computed=#0 e=T,T level=1,2 max_level=2,2"},
      {"{max_level = 1, a = {1, 2}}", "a= computed=#0 level=1 max_level=1"},
      {"{a = {1, 2, 3, 4}, b = {'x', 'y', 'z', 'w', 'v'}}",
       "a=1,2,3,4 b=T,T,T,T computed=#0 level=1,2,3,4 max_level=4,4,4,4"},
      {"{a = 'x'}", "a=x computed=#0 level=1 max_level=1"},
      {"{max_level = 0, a = 1}", "a= computed=#0 level= max_level="},
      {"{max_level = false, a = {1, 2}}", "a=1,2 computed=#0 level=1,2 max_level=2,2"},
      {"{computed = {v = 'chunk'}, level = 9}", "computed=#0 level=1 max_level=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(s.eval("show(" + std::string(c.record) + ")"), c.normalized) << c.record;
  EXPECT_EQ(s.eval("lni.normalize({computed = {v = 'chunk'}}).computed.v"), "chunk");
  // Refused are a computed text that was never compiled, a fractional or huge max_level, and a
  // list that mixes numbers with texts.
  for (const char* bad : {"{computed = 'v = 1'}", "{max_level = 1.5}", "{max_level = 1e9}",
                          "{max_level = 3, a = {1, 'x'}}"}) {
    EXPECT_EQ(s.eval("pcall(lni.normalize, " + std::string(bad) + ")"), "false") << bad;
  }
}

TEST(LniFormat, EmbeddedFormulasBecomeTheirValues) {
  LoaderState s;
  // level and max_level must be present in kv for formulas with lists: level 2 of 3 picks 20 from
  // [10, 20, 30]. The unit has no get method of its own yet.
  s.run(R"(
    kv = {level = 2, max_level = 3, x = 7, name = 'N', dmg = 1.5}
    kv2 = {level = 1, max_level = 1, x = 9}
    unit = {['攻击'] = 40}
  )");
  // A run that fails or gives nil or false stays as written, braces included, and the runs after
  // it are still replaced. "&" before a run reads from the second record, so x is 9; without that
  // record the sign stays in the text and x comes from kv.
  struct Case {
    const char* call;
    const char* text;
  } cases[] = {
      {"lni.format('{1/4} {2*3} {6/2} {1/3} {-0.0001}', nil, kv)", "0.25 6 3 0.333 -0"},
      {"lni.format('a{x}b{name}c', nil, kv)", "a7bNc"},
      {"lni.format('&{x} {x}', nil, kv)", "&7 7"},
      {"lni.format('&{x} {x}', nil, kv, kv2)", "9 7"},
      {"lni.format('{[10, 20, 30]} {dmg * 2}', nil, kv)", "20 3"},
      {"lni.format(\"{'攻击' / 2}\", nil, kv)", "{'攻击' / 2}"},
      {"lni.format(\"{'攻击' / 2}\", unit, kv)", "20"},
      {"lni.format('{missing} {nil} {false} {1 +} {error()} {x}', nil, kv)",
       "{missing} {nil} {false} {1 +} {error()} 7"},
      {"lni.format('{print} {string} {_G}', nil, kv)", "{print} {string} {_G}"},
      {"lni.format('no runs {', nil, kv)", "no runs {"},
      {"lni.format('{[,]}', nil, kv)", "{[,]}"},
  };
  for (const auto& c : cases) EXPECT_EQ(s.eval(c.call), c.text) << c.call;
  // Must follow the loop: formatting with this plain table is what made get available on it.
  EXPECT_EQ(s.eval("type(unit.get) .. unit:get('攻击')"), "function40");
  // Unlike a failing formula, these reach the caller as errors: a result of true or a table, a
  // record without max_level, and no record at all.
  for (const char* raising : {"'{true}', nil, kv", "'{t}', nil, {level = 1, max_level = 1, t = {}}", "'{1}', nil, {level = 1}",
                              "'{1}', nil, nil"}) {
    EXPECT_EQ(s.eval("pcall(lni.format, " + std::string(raising) + ")"), "false") << raising;
  }
  // An endless formula must end in an error that names the instruction limit; it is not left in
  // the text like other failures. find gives a position when the word is there, and nil otherwise.
  EXPECT_NE(s.eval("select(2, pcall(lni.format, '{(function() while true do end end)()}', nil, kv))"
                   ":find('instructions', 1, true)"),
            "nil");
}

TEST(LniFormat, ACustomFormatterTakesOver) {
  LoaderState s;
  // The macro receives the loader itself as its first argument, and the text before any run in it
  // is evaluated.
  s.run(R"(
    lni.set_marco('custom', function(loader, text, unit, kv1, kv2)
      return (loader == lni and 'custom:' or '?') .. text .. tostring(kv2)
    end)
  )");
  // "{1}" comes back untouched, and the empty record raises nothing, so the built-in formatting
  // and its checks did not run.
  EXPECT_EQ(s.eval("lni.format('{1}', nil, {}, nil)"), "custom:{1}nil");
  EXPECT_EQ(s.eval("lni.marco.custom ~= nil"), "true");
}

TEST(LniFormat, NumberTexts) {
  // Numbers are rounded to three decimals and then lose trailing zeros and a bare point, but zeros
  // before the point stay, as in 100. -0.0001 rounds to -0.000 and keeps its sign as "-0".
  struct Case {
    double value;
    const char* text;
  } cases[] = {{2.5, "2.5"}, {3.0, "3"}, {1.0 / 3, "0.333"}, {-0.0001, "-0"}, {100.0, "100"},
               {0.0005, "0.001"}, {-2.25, "-2.25"}};
  for (const auto& c : cases) EXPECT_EQ(game::formula::real_text(c.value), c.text) << c.value;
}

}  // namespace
