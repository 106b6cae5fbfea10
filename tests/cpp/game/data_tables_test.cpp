// The game data tables: host reads by name, the map editor's exports merged
// in, unit type ids, the accessors, and a hot reload starting afresh.
#include "game/table/unit_type_ids.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TestState;

// A game state of the test map "data_map", whose folder holds exports for
// spells and units and a broken one for buffs.
struct DataState {
  explicit DataState(bool with_tables = true)
      : state(Setup{.info = {.map_name = "data_map", .main_map_name = "common"},
                    .services = [with_tables](host::Services& services) {
                      if (!with_tables) services.game_tables = nullptr;
                    }}) {
    tables().set("SpellData", "[fireball]\nmax_level = 3\nhost_only = 1\n[frost]\nmax_level = 2\n");
    tables().set("UnitData", "[footman]\nUnitTypeID = 2488419\n[abc]\nhp = 5\n");
    tables().set("CommonSpellData", "[slash]\nrange = 5\nhit = {area = {radius = 2}}\nlist = {1, 2}\n");
    tables().set("ClientBuff", "[stun]\nstacks = false\nicon = 'stun.png'\n");
    tables().set("ItemData", "[sword]\nsellable = false\n");
    tables().set("ClientSpell", "[fireball]\nshown = false\nrange = 600\n");
    state.start_up();
  }
  host::MemoryGameTables& tables() { return state.stand_ins.game_tables; }
  TestState state;
};

TEST(UnitTypeIds, SdbmHashOfNames) {
  struct Case {
    const char* text;
    std::uint32_t hash;
  } cases[] = {{"abc", 2488418u}, {"", 0u}, {"a", 97u}};
  for (const auto& c : cases) EXPECT_EQ(game::unit_ids::sdbm_hash(c.text), c.hash) << c.text;
  // Only the low 28 bits stay.
  EXPECT_LE(game::unit_ids::sdbm_hash("a rather long unit name for a hash"), 0xFFFFFFFu);
}

TEST(UnitTypeIds, NamesInByteOrderTakeTheirHashOrTheNextFreeId) {
  using game::unit_ids::assign;
  using Ids = std::vector<std::pair<std::string, std::int64_t>>;
  // Sorted by name; a used hash moves up past every used id.
  EXPECT_EQ(assign({"b", "a"}, {97, 98, 99}), (Ids{{"a", 100}, {"b", 101}}));
  // Explicit duplicates stay used; the probe never wraps at 28 bits: a
  // name hashed near the top, with every id from there to the top used.
  const std::int64_t top = 0xFFFFFFF;
  const std::string name = [&] {
    for (int i = 0;; ++i) {
      std::string candidate = "u" + std::to_string(i);
      if (game::unit_ids::sdbm_hash(candidate) > top - 1000) return candidate;
    }
  }();
  std::vector<std::int64_t> used{top, top};
  for (std::int64_t id = game::unit_ids::sdbm_hash(name); id <= top; ++id) used.push_back(id);
  const auto ids = assign({name}, used);
  EXPECT_GT(ids.front().second, top) << name;
}

TEST(UnitTypeIds, AFullProbeRangeKeepsTheCandidate) {
  std::vector<std::int64_t> used;
  const std::int64_t hash = game::unit_ids::sdbm_hash("x");
  for (std::int64_t id = hash; id <= hash + game::unit_ids::kProbeRange; ++id) used.push_back(id);
  EXPECT_EQ(game::unit_ids::assign({"x"}, used).front().second, hash);
}

TEST(DataTables, ShortNamesReadTheirHostTableOnceEach) {
  DataState d;
  auto& s = d.state;
  EXPECT_EQ(s.eval("base.table.attack.slash.range"), "5");
  EXPECT_EQ(s.eval("base.table.attack == base.table.attack"), "true");
  EXPECT_EQ(d.tables().reads("CommonSpellData"), 1);
  EXPECT_EQ(s.eval("base.table.CommonSpellData.slash.range"), "5");
  EXPECT_EQ(d.tables().reads("CommonSpellData"), 2);
  // Two names, two reads, two tables: a change in one stays there.
  s.run("base.table.skill.frost.max_level = 9");
  EXPECT_EQ(s.eval("base.table.SpellData.frost.max_level"), "2");
  const auto debug = s.lines(host::Level::debug);
  EXPECT_NE(std::find(debug.begin(), debug.end(), "初始化表[attack]..."), debug.end());
  EXPECT_NE(std::find(debug.begin(), debug.end(), "初始化表[attack]完成！"), debug.end());
  // A name no table answers: an empty table, an error line, never asked again.
  EXPECT_EQ(s.eval("next(base.table.Lightning) == nil and next(base.table.lightning) == nil"), "true");
  EXPECT_EQ(s.eval("base.table.lightning == base.table.lightning"), "true");
  EXPECT_EQ(d.tables().reads("Lightning"), 2);
  const auto errors = s.lines(host::Level::error);
  EXPECT_NE(std::find(errors.begin(), errors.end(), "初始化表[lightning]失败！"), errors.end());
}

TEST(DataTables, ExportsReplaceHostRecordsWhole) {
  DataState d;
  auto& s = d.state;
  // `skill` and "SpellData" merge the spell export; `spell` merges none,
  // "ClientSpell" asks for one the map does not have.
  EXPECT_EQ(s.eval("base.table.skill.fireball.from"), "export");
  EXPECT_EQ(s.eval("base.table.skill.fireball.host_only"), "nil");
  EXPECT_EQ(s.eval("base.table.skill.frost.max_level"), "2");
  EXPECT_EQ(s.eval("base.table.SpellData.fireball.from"), "export");
  EXPECT_EQ(s.eval("base.table.spell.fireball.range"), "600");
  EXPECT_EQ(s.eval("base.table.ClientSpell.fireball.range"), "600");
  const auto debug = s.lines(host::Level::debug);
  for (const char* line : {"尝试为物编加载spell_data", "成功为物编加载spell_data", "尝试为物编加载client_spell"}) {
    EXPECT_NE(std::find(debug.begin(), debug.end(), line), debug.end()) << line;
  }
  EXPECT_EQ(std::count(debug.begin(), debug.end(), "成功为物编加载client_spell"), 0);
  // A broken export merges nothing and says nothing beyond its "try" line.
  const auto errors_before = s.lines(host::Level::error).size();
  EXPECT_EQ(s.eval("base.table.buff.stun.icon"), "stun.png");
  EXPECT_EQ(s.lines(host::Level::error).size(), errors_before);
}

TEST(DataTables, UnitTypeIdsComeOnlyWithTheUnitExport) {
  DataState d;
  auto& s = d.state;
  // Host ids and export ids are used first; the new names take their hash
  // or the next free id, in byte order of their names.
  EXPECT_EQ(s.eval("base.table.unit.footman.UnitTypeID"), "2488419");
  EXPECT_EQ(s.eval("base.table.unit.knight.UnitTypeID"), "2488418");
  EXPECT_EQ(s.eval("base.table.unit.abc.UnitTypeID"), "2488420");
  EXPECT_EQ(s.eval("base.table.unit.abc.hp"), "nil");  // the export's record
  EXPECT_EQ(s.eval("base.table.unit.zed.UnitTypeID"),
            std::to_string(game::unit_ids::sdbm_hash("zed")));

  // A map without the export keeps the host's records as they are.
  TestState plain(testing_support::Setup{.info = {.map_name = "other_map", .main_map_name = "common"}});
  plain.stand_ins.game_tables.set("UnitData", "[abc]\nhp = 5\n");
  plain.start_up();
  EXPECT_EQ(plain.eval("base.table.unit.abc.UnitTypeID"), "nil");
}

TEST(DataTables, AFailingHostReadLogsItsErrorAndIsNotAskedAgain) {
  DataState d;
  d.tables().fail("ItemData", "host table read failed");
  auto& s = d.state;
  EXPECT_EQ(s.eval("next(base.table.item) == nil"), "true");
  EXPECT_EQ(s.eval("next(base.table.item) == nil"), "true");
  EXPECT_EQ(d.tables().reads("ItemData"), 1);
  const auto errors = s.lines(host::Level::error);
  ASSERT_GE(errors.size(), 2u);
  EXPECT_EQ(errors[errors.size() - 2], "host table read failed");
  EXPECT_EQ(errors.back(), "初始化表[item]失败！");
}

TEST(DataTables, WithoutTheHostsGameStateEveryReadIsANewEmptyTable) {
  DataState d(false);
  auto& s = d.state;
  EXPECT_EQ(s.eval("next(base.table.skill) == nil and base.table.skill ~= base.table.skill"), "true");
  const auto debug = s.lines(host::Level::debug);
  EXPECT_EQ(std::count(debug.begin(), debug.end(), "初始化表[skill]..."), 1);
  EXPECT_EQ(std::count(debug.begin(), debug.end(), "尝试为物编加载spell_data"), 0);
  EXPECT_TRUE(s.lines(host::Level::error).empty());
}

TEST(DataTables, AccessorsReadFieldsAndPaths) {
  DataState d;
  auto& s = d.state;
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"base.unit_table('footman', 'UnitTypeID')", "2488419"},
      {"base.unit_table('nobody', 'UnitTypeID')", "nil"},
      {"base.attack_table('slash', {'hit', 'area', 'radius'})", "2"},
      {"base.attack_table('slash', {'hit', 'missing', 'radius'})", "nil"},
      {"base.attack_table('slash', {'range', 'deeper'})", "nil"},  // a step reaches a number
      {"base.attack_table('slash', {})", "nil"},
      {"base.attack_table('slash', 1)", "nil"},
      {"base.attack_table('slash')", "nil"},
      {"base.buff_table('stun', 'stacks')", "false"},
      {"base.buff_table('stun', 'icon')", "stun.png"},
      {"base.buff_table('none', 'icon')", "nil"},
      {"base.item_table('sword', 'sellable')", "false"},
      {"base.spell_table('fireball', 'shown')", "nil"},
      {"base.spell_table('fireball', 'range')", "600"},
      {"base.skill_table('fireball', 2, 'damage')", "20.0"},
      {"base.skill_table('fireball', 4, 'damage')", "nil"},
      {"base.skill_table('fireball', 1, 'nothing')", "nil"},
      {"base.skill_table('none', 1, 'damage')", "nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(s.eval(c.expression), c.value) << c.expression;
}

TEST(DataTables, AHotReloadStartsWithNoTables) {
  DataState d;
  auto& s = d.state;
  s.run("first = base.table.attack");
  s.run("reload()");
  EXPECT_EQ(s.eval("base.table.attack ~= first and base.table.attack.slash.range"), "5");
  EXPECT_EQ(d.tables().reads("CommonSpellData"), 2);
}

TEST(DataTables, EveryStateButTheStartupAppHasThem) {
  TestState app(testing_support::Setup{.info = {.map_name = "Script", .main_map_name = "common"}});
  app.start_up();
  EXPECT_EQ(app.eval("type(base.game.lni.packager)"), "function");
  EXPECT_EQ(app.eval("base.table"), "nil");
  TestState game;
  game.start_up();
  EXPECT_EQ(game.eval("type(base.table) .. type(base.array) .. type(base.Hashtable)"),
            "tablefunctiontable");
  EXPECT_EQ(game.eval("require 'Res/script/common/base/table' == require 'base.table'"), "true");
  EXPECT_EQ(game.eval("require 'Res/script/common/preload/lni_loader' == base.game.lni"), "true");
}

}  // namespace

namespace {

TEST(DataTables, ExportsLoadUnderTheGameStateSandbox) {
  TestState s(testing_support::Setup{.info = {.map_name = "data_map", .main_map_name = "common"}});
  s.stand_ins.game_tables.set("SpellData", "[frost]\nmax_level = 2\n");
  ASSERT_TRUE(s.state->require("Res/script/common/init").ok);
  EXPECT_EQ(s.eval("base.table.skill.fireball.from .. base.table.skill.frost.max_level"), "export2");
}

}  // namespace
