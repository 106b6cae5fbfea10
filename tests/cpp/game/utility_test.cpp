// The utility functions of `base`.
#include "game/utility/text_helpers.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

TEST(GameUtility, TextHelpers) {
  using game::utility::utf8_sub;
  // Positions are 1-based, count characters rather than bytes, and include both ends; negative
  // ones count from the end. "ab技能cd" has six characters, so -2 to -1 selects the 5th and 6th,
  // "cd". Ends outside the text are clamped, as 0 to 99 shows, and a range that selects nothing
  // gives an empty string.
  struct Sub {
    const char* text;
    std::int64_t i, j;
    const char* part;
  } subs[] = {{"ab技能cd", -2, -1, "cd"}, {"ab技能cd", 1, 0, ""}, {"ab技能cd", 0, 99, "ab技能cd"},
              {"ab技能cd", 3, 4, "技能"}, {"ab技能cd", -99, 1, "a"}, {"ab", 3, 5, ""}, {"", 1, 1, ""}};
  for (const auto& c : subs) EXPECT_EQ(utf8_sub(c.text, c.i, c.j), c.part) << c.text << c.i << c.j;
  // Each entry breaks UTF-8 in its own way: a byte that can't start a character, an overlong form,
  // a cut-off sequence, a surrogate, and a code point above U+10FFFF. All must be refused, which
  // is a different result from the empty string of an empty selection.
  for (const char* bad : {"\xff", "\xc0\x80", "\xe2\x82", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
    EXPECT_FALSE(utf8_sub(bad, 1, 1)) << bad;
  }
  // The last dot splits folder from file, so "Hero.icon.big" becomes "Hero.icon/big". A dot at the
  // very start or end doesn't split, and a SpellIcon path keeps its full name inside the folder.
  struct Image {
    const char* path;
    const char* image;
  } images[] = {{"SpellIcon.fire", "image/SpellIcon/SpellIcon.fire.png"},
                {"Hero.icon.big", "image/Hero.icon/big.png"},
                {"plain", "image/plain.png"},
                {".hidden", "image/.hidden.png"},
                {"tail.", "image/tail..png"},
                {"a.b", "image/a/b.png"}};
  for (const auto& c : images) EXPECT_EQ(game::utility::image_path(c.path), c.image) << c.path;
}

TEST(GameUtility, FunctionsOfBase) {
  TestState s;
  s.start_up();
  // `remove` counts its calls on the object, so the removal case below can show that it ran
  // exactly once.
  s.run(R"(
    obj = {removed = 0}
    function obj:remove() self.removed = self.removed + 1 end
    function obj:get_xy() return 3, 4 end
  )");
  // The cases share one state, so `obj.removed` is 1 only while a single case removes `obj`. That
  // case reaches its last operand because both `base.remove` calls return nothing true. In the
  // `to_type` cases, 3.0 as 'int' falls back to 0, while the integer 3 as 'float' passes through
  // as an integer.
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"math.type(base.to_type(3.0, 'int')) .. base.to_type(3.0, 'int')", "integer0"},
      {"math.type(base.to_type(3, 'float')) .. base.to_type(3, 'float')", "integer3"},
      {"base.to_type('x', 'float')", "0.0"},
      {"base.to_type(1, 'bool')", "false"},
      {"base.to_type(true, 'bool')", "true"},
      {"base.to_type(1, 'string') == ''", "true"},
      {"base.to_type(obj, 'handle') == obj", "true"},
      {"base.to_type('x', 'handle')", "nil"},
      {"base.to_type(1, 'other')", "nil"},
      {"base.image_path(false) .. base.image_path() .. base.image_path('a.b')", "image/a/b.png"},
      {"base.utf8_sub('技能abc', -2, -1)", "bc"},
      {"base.get_x(obj) .. base.get_y(obj)", "34"},
      {"(base.remove(obj) or base.remove(nil) or obj.removed)", "1"},
      {"tostring(base.default(false, 1)) .. base.default(nil, 2)", "false2"},
      {"base.table_unpack({b = 1, a = 'x'}):gsub('%s', '')", "{a=\"x\",b=1,}"},
      {"select(2, pcall(io.load, 'any', 'r')):match('io.load.*')", "io.load已被禁止使用"},
      {"table.concat(base.split('a;;b;', ';'), ',') .. #base.split(';', ';')", "a,b0"},
  };
  for (const auto& c : cases) EXPECT_EQ(s.eval(c.expression), c.value) << c.expression;
  EXPECT_EQ(s.eval("pcall(base.utf8_sub, '\\xff', 1, 1)"), "false");
}

TEST(GameUtility, RemovalSets) {
  TestState s;
  s.start_up();
  s.run(R"(
    calls = 0
    local function object() return {remove = function() calls = calls + 1 end} end
    set = base.gc()
    kept = set << object()
    do local _ = set << object() end
    none = set << nil
    collectgarbage(); collectgarbage()
    set:flush(); set:flush()
    base.gc():flush()
  )");
  // Two flushes over the one remaining member give 2. A dropped object still held by the set would
  // make it 4, and a flush that emptied the set would leave 1.
  EXPECT_EQ(s.eval("calls"), "2");  // the dropped member is gone; members stay after flush
  EXPECT_EQ(s.eval("none == nil and kept ~= nil"), "true");
}

TEST(GameUtility, UnitNamesByTypeId) {
  TestState s(testing_support::Setup{.info = {.map_name = "data_map", .main_map_name = "common"}});
  s.stand_ins.game_tables.set("UnitData", "[footman]\nUnitTypeID = 7\n");
  s.start_up();
  // The test map's unit export gives the other records their ids.
  EXPECT_EQ(s.eval("base.get_unit_name(7)"), "footman");
  EXPECT_EQ(s.eval("base.get_unit_name(2488418)"), "knight");
  EXPECT_EQ(s.eval("base.get_unit_name(8)"), "nil");
  s.run("base.table.unit.late = {UnitTypeID = 9}");
  EXPECT_EQ(s.eval("base.get_unit_name(9)"), "nil");  // the map is made once

  TestState missing;
  // This record has no UnitTypeID, so the lookup finds nothing and a single alert names the
  // record.
  missing.stand_ins.game_tables.set("UnitData", "[nameless]\nhp = 1\n");
  missing.start_up();
  EXPECT_EQ(missing.eval("base.get_unit_name(1)"), "nil");
  EXPECT_EQ(missing.lines(host::Level::alert), (std::vector<std::string>{"没找到 type id nameless"}));
}

TEST(GameUtility, SkillTextsReadTheOwnersAttributes) {
  TestState s;
  s.start_up();
  // At level 2 the list [1, 2] yields its second entry, so the text computes 80 * 2 / 2 = 80; the
  // first entry would give 40. Any attribute name other than '攻击' reads as 0.
  s.run(R"(
    owner = {get = function(_, name) return name == '攻击' and 80 or 0 end}
    skill = {level = 2, max_level = 2, dmg = 10}
    function skill:get_owner() return owner end
  )");
  EXPECT_EQ(s.eval("base.load_string(\"{dmg} {'攻击' * [1, 2] / 2} &{dmg}\", skill)"), "10 80 &10");
}

}  // namespace
