// The skill text formatter, installed as the LNI loader's macro "custom":
// runs of expressions, computed-field values and their patterns, number
// texts, and what it refuses.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// Each test builds its own fixture, so globals changed by one test, such as an attribute of unit,
// do not reach another.
struct FormatterState {
  FormatterState() {
    state.start_up();
    // The macro is installed before any format call, because lni.format hands over to it. The
    // computed texts are compiled with max_level = 3, and kv stands at level 2, so [10, 30] gives
    // 20 in "leveled". records is local and reached only through kv, while kv, unit, fmt and fails
    // are globals so that later eval calls find them.
    state.run(R"(
      lni = base.game.lni
      lni.set_marco('custom', require 'custom')
      local records = lni.initialize_computed({s = {max_level = 3, computed = [[
        damage = 100 + '攻击' * 1.5
        neg = 10 - '护甲' * 0.5
        nobase = '攻击' * 2 + '护甲'
        flat = 0
        third = '攻击' / 3
        leveled = [10, 30] + '攻击'
      ]]}})
      kv = {level = 2, max_level = 3, computed = records.s.computed, x = 7, name = 'N',
            desc = 'lvl $level$', off = false, a = '$b$', b = '$a$', me = '<$me$>', t = {}}
      kv2 = {level = 1, max_level = 1, x = 9}
      kv.slow = '$(function() for _ = 1, 400000 do end return 1 end)()$'
      unit = {['攻击'] = 20, ['护甲'] = 4}
      function fmt(text, u, k2) return lni.format(text, u, kv, k2) end
      function fails(text, u) local ok, message = pcall(fmt, text, u); return not ok and message end
    )");
  }
  std::string eval(const std::string& e) { return state.eval(e); }
  TestState state;
};

// Without a unit an attribute formula is written out as a formula; with one it becomes a number.
// With attack 20 and armour 4, damage is 100 + 20 * 1.5 = 130 and nobase is 20 * 2 + 4 = 44. A run
// that names nothing usable stays in the text as written.
TEST(SkillTextFormatter, RunsBecomeTheirTexts) {
  FormatterState s;
  struct Case {
    const char* call;
    const char* text;
  } cases[] = {
      {"fmt('$damage$')", "100+攻击*1.5"},
      {"fmt('$damage$', unit)", "130"},
      {"fmt(\"$damage('{}+{攻击}')$\")", "100+攻击*1.5"},
      {"fmt(\"$damage('{}+{攻击}')$\", unit)", "100+30"},
      {"fmt(\"$damage['攻击*']$ $damage['护甲*']$ $damage['护甲']$\")", "1.5 0 0"},
      {"fmt(\"$damage['攻击']$ $damage.unit == nil$\", unit)", "30 $damage.unit == nil$"},
      {"fmt('$neg$')", "10-护甲*0.5"},
      {"fmt('$nobase$')", "攻击*2.0+护甲*1.0"},
      {"fmt('$flat$')", "0"},
      {"fmt('$third$ $third$', unit)", "6.7 6.7"},
      {"fmt('$third$')", "攻击*0.3333"},
      {"fmt('$leveled$')", "20+攻击*1.0"},
      // {*} at the base stays and keeps the counter; past the last term
      // everything stays.
      {"fmt(\"$damage('{*}{}|{*}|{...}|{}')$\")", "{*}100|1.5|{...}|{}"},
      {"fmt(\"$nobase('{}|{...}')$\")", "0|攻击*2.0+护甲*1.0"},
      {"fmt(\"$nobase('{}|{...:.1f}|{...*}')$\", unit)", "0|44.0|{...*}"},
      {"fmt(\"$nobase('{...}|{}')$\", unit)", "44|{}"},
      {"fmt(\"$nobase('{护甲*}{攻击:.2f}{other}')$\", unit)", "1.040.00{other}"},
      {"fmt('$level$ $2.5$ $7.0$ $1/3$ $1/3:.2f$ $x:03d$ $x * 1.0:g$')", "2 2.5 7 0.3 0.33 007 7"},
      {"fmt('$damage:.1f$', unit)", "130.0"},
      {"fmt('$missing$ $nil$ $off$ $x$')", "$missing$ $nil$ $off$ 7"},
      {"fmt('[$desc$] $name$')", "[lvl 2] N"},
      {"fmt('&x& $x$')", "&x& 7"},
      {"fmt('&x& $x$ &level&', nil, kv2)", "9 7 1"},
      {"fmt('$math.floor(2.7)$ $string.rep(name, 2)$ $tostring(x)$')", "2 NN 7"},
      {"fmt('$os$ $load$ $require$ $pcall$ $debug$')", "$os$ $load$ $require$ $pcall$ $debug$"},
      {"fmt('no runs $ here')", "no runs $ here"},
      {"fmt('$slow$')", "1"},
  };
  // The cases share one state, so none of them may change kv or unit.
  for (const auto& c : cases) EXPECT_EQ(s.eval(c.call), c.text) << c.call;
  // Nothing is kept between reads: a changed attribute shows at once.
  EXPECT_EQ(s.eval("(function() unit['攻击'] = 40 return fmt('$damage$', unit) end)()"), "160");
}

TEST(SkillTextFormatter, RefusalsAndErrorsReachTheCaller) {
  FormatterState s;
  // me names itself, and a and b name each other, so both kinds of loop end at the nesting limit.
  // One slow loop passes in the test above, but three in a single run use up the instruction
  // budget.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"$me$", "nested more than 16"},
      {"$a$", "nested more than 16"},
      {"$x:s$", "not a number format"},
      {"$x:1.2.3f$", "not a number format"},
      {"$x:123f$", "too wide"},
      {"$damage('{:%n}')$", "not a number format"},
      {"$2.5:d$", "needs a whole number"},
      {"$true$", "gives a boolean"},
      {"$t$", "gives a table"},
      {"$1 +$", "unexpected symbol"},
      {"$error('boom')$", "boom"},
      {"$(function() string.rep = nil end)()$", "may not be set"},
      {"$(function() x = 1 end)()$", "may not be set"},
      {"$(function() while true do end end)()$", "instructions"},
      // Nested texts and formulas share the run's budget.
      {"$slow .. slow .. slow$", "instructions"},
  };
  for (const auto& c : cases) {
    // Long brackets carry the quotes inside a text unescaped, so a text must not contain two
    // closing square brackets in a row. If formatting succeeds, fails returns false instead of a
    // message and the search below finds nothing.
    const std::string message = s.eval("fails([[" + std::string(c.text) + "]])");
    EXPECT_NE(message.find(c.message), std::string::npos) << c.text << ": " << message;
  }
  // One refused case tried to set string.rep to nil; the function must still work for the rest of
  // the state.
  EXPECT_EQ(s.eval("string.rep('a', 2)"), "aa");
  // Both names must give the same module value, whichever one a script uses.
  EXPECT_EQ(s.eval("require 'custom' == require 'Res/script/common/preload/custom'"), "true");
}

}  // namespace
