// Skills: one object per host skill id with per-level data, the attribute
// batches, removal, cooldowns and charges, requests and hot keys; buffs on
// units with their times, stacks and events.
#include "host/name_hash.hpp"
#include "objects_state.hpp"

namespace {

using testing_support::ObjectsState;

std::string hash(const char* name) { return std::to_string(host::name_hash(name)); }

// The host tells: skill `id` of unit 5 named `name` has these attributes.
void skill_has(ObjectsState& t, std::int64_t id, const char* name,
               std::vector<std::pair<std::int64_t, double>> attributes) {
  if (attributes.empty()) attributes.push_back({13, 0});  // _auto, a silent one
  for (const auto& [number, value] : attributes) {
    t.world().change_skill(id, 5, host::name_hash(name), number, value);
  }
}

TEST(Skills, MadeOncePerIdReadingTheirDataAtTheirLevel) {
  ObjectsState t;
  t.run("u = base.unit(5)");
  EXPECT_EQ(t.eval("select('#', zu_skill()) .. tostring(zu_skill(7))"), "0nil");
  EXPECT_EQ(t.lines(host::Level::error), (std::vector<std::string>{"技能信息不全：\t7"}));
  t.run("s = zu_skill(7, " + hash("fire") + ", u)");
  EXPECT_EQ(t.eval("s == zu_skill(7) and u.skill[s] == 7 and base.skill_info().skill_map[7] == s"),
            "true");
  EXPECT_EQ(t.eval("s:get_name() .. ' ' .. tostring(s._data == base.skill.fire)"), "fire true");
  EXPECT_EQ(t.eval("base.skill.get_skill_name_by_hash(" + hash("ice") + ") .. tostring("
                   "base.skill.get_skill_name_by_hash(1))"),
            "icenil");
  // Before any attribute; level 0 reads level 1, above the maximum the last.
  EXPECT_EQ(t.eval("s:get_stack() .. tostring(s:is_enable()) .. tostring(s:can_upgrade()) .. "
                   "s:get_slot_id() .. s:get_type() .. s:get_level()"),
            "0truetrue0英雄0");
  EXPECT_EQ(t.eval("s.cool .. ' ' .. s.range .. ' ' .. tostring(s.nothing)"), "10 500 nil");
  t.run("s._level = 2");
  EXPECT_EQ(t.eval("s.cool"), "20");
  t.run("s._level = 9");
  EXPECT_EQ(t.eval("s.cool"), "30");
  EXPECT_EQ(t.eval("tostring(s)"), "{skill|fire-7|英雄-0} <- {unit|未知|-5} <- {未知}");
  EXPECT_EQ(t.eval("rawget(s, 'cast') ~= nil"), "true");  // the methods sit on the object
  // A hash that names no skill: no name, the empty record's data.
  EXPECT_EQ(t.eval("zu_skill(8, 1, u):get_name() == ''"), "true");
}

TEST(Skills, ABatchRaisesGainsAsItGoesAndChangesAfterIt) {
  ObjectsState t;
  t.run("u = base.unit(5)");
  skill_has(t, 2, "ice", {{21, 1}});
  t.frame();
  EXPECT_EQ(t.eval("taken()"), "game:技能-获得(unit#5,skill#2)");
  EXPECT_EQ(t.lines(host::Level::info), (std::vector<std::string>{"5 获得技能 ice "}));
  t.run("watch_on(zu_skill(2), 'skill')");
  skill_has(t, 1, "fire", {{20, 1003}});              // new skill A
  skill_has(t, 2, "ice", {{21, 2}, {13, 1}, {18, 0}});  // B: a level, _auto, the stack it reads
  t.frame();
  EXPECT_EQ(t.eval("taken()"),
            "game:技能-获得(unit#5,skill#1) skill:技能-等级变化(skill#2,2) "
            "game:技能-等级变化(skill#2,2)");
  EXPECT_EQ(t.eval("zu_skill(2)._auto .. zu_skill(1):get_type() .. zu_skill(1):get_slot_id()"),
            "1物品3");
  struct Case {
    std::int64_t number;
    double value;
    const char* events;
  } cases[] = {
      {18, 3, "skill:技能-层数变化(skill#2,3)"},
      {20, 2001, "skill:技能-槽位变化(skill#2)"},
      {12, 1, "skill:技能-可用状态变化(skill#2)"},
      {14, 1, "skill:技能-学习状态变化(skill#2)"},
      {15, 600, "skill:技能-属性变化(skill#2,range,600)"},
      {15, 600, ""},  // repeated
      {1, 5, ""},     // no attribute of that number
  };
  for (const auto& c : cases) {
    skill_has(t, 2, "ice", {{c.number, c.value}});
    t.frame();
    t.run("local kept = {} for _, line in ipairs(seen) do if line:sub(1, 5) == 'skill' then "
          "kept[#kept + 1] = line end end seen = kept");
    EXPECT_EQ(t.eval("taken()"), c.events) << c.number;
  }
  EXPECT_EQ(t.eval("tostring(zu_skill(2):is_enable()) .. tostring(zu_skill(2):can_upgrade())"),
            "falsefalse");
}

TEST(Skills, RemovalAndRemovedIds) {
  ObjectsState t;
  // The removed skill is held weakly: keep it.
  t.run("u = base.unit(5) base.game:event('技能-失去', function(_, _, skill) lost = skill end)");
  t.world().remove_skill(5, 9, host::name_hash("fire"));  // never announced
  t.frame();
  EXPECT_EQ(t.eval("taken()"), "game:技能-失去(unit#5,skill#9)");
  EXPECT_EQ(t.eval("tostring(base.skill_info().skill_map[9]) .. tostring(next(u.skill))"), "nilnil");
  t.logs.clear();
  t.world().remove_skill(5, 9, host::name_hash("fire"));  // removed already
  t.frame();
  EXPECT_EQ(t.eval("taken()"), "");
  ASSERT_EQ(t.lines(host::Level::error).size(), 1u);
  EXPECT_EQ(t.lines(host::Level::error)[0].rfind("访问已被移除的技能：\t{skill|fire-9|", 0), 0u);

  // An update of a removed skill still held stores and raises nothing; it
  // stays removed.
  t.run("removed = zu_skill(9, 1, u)");
  skill_has(t, 9, "fire", {{21, 2}});
  t.frame();
  EXPECT_EQ(t.eval("taken()"), "");
  EXPECT_EQ(t.eval("removed:get_level() .. tostring(base.skill_info().skill_map[9])"), "2nil");
  t.run("removed, lost = nil, nil collectgarbage() collectgarbage()");
  skill_has(t, 9, "fire", {});  // gone: a fresh skill
  t.frame();
  EXPECT_EQ(t.eval("taken()"), "game:技能-获得(unit#5,skill#9)");
}

TEST(Skills, CooldownsAndChargesOnTheFrameworkClock) {
  ObjectsState t;
  t.run("u = base.unit(5) s = zu_skill(3, " + hash("fire") + ", u) watch_on(s, 'skill') taken()");
  // Each callback comes at the start of a frame, before the frame moves the
  // framework clock on: remaining times read 16 ms less.
  EXPECT_EQ(t.eval("table.concat({s:get_cd()}, ' ') .. '/' .. table.concat({s:get_charge_cd()}, ' ')"),
            "0 1/0 0");
  t.world().skill_cooldown(3, 4000, 5000, 0);
  t.world().skill_cooldown(3, 3000, 6000, 0);  // while running: replaced silently
  t.world().skill_cooldown(99, 1, 1, 0);       // no such skill
  t.frame();
  EXPECT_EQ(t.eval("taken()"),
            "skill:技能-冷却激活(skill#3,4000,5000) game:技能-冷却激活(skill#3,4000,5000)");
  EXPECT_EQ(t.eval("table.concat({s:get_cd()}, ' ')"), "2.984 6.0");
  for (int i = 0; i < 125; ++i) t.frame();  // 2000 ms
  EXPECT_EQ(t.eval("table.concat({s:get_cd()}, ' ')"), "0.984 6.0");
  for (int i = 0; i < 70; ++i) t.frame();
  EXPECT_EQ(t.eval("table.concat({s:get_cd()}, ' ')"), "0 1");  // past its end
  t.world().skill_cooldown_finished(3, 0);
  t.world().skill_cooldown_finished(3, 0);  // none running
  t.world().skill_cooldown(3, 2000, 2000, 1);
  t.world().skill_cooldown_finished(3, 1);
  t.frame();
  EXPECT_EQ(t.eval("taken()"),
            "skill:技能-冷却完成(skill#3) game:技能-冷却完成(skill#3) "
            "skill:技能-充能激活(skill#3,2000,2000) game:技能-充能激活(skill#3,2000,2000) "
            "skill:技能-充能完成(skill#3) game:技能-充能完成(skill#3)");
  EXPECT_EQ(t.lines(host::Level::error), (std::vector<std::string>{"技能信息不全：\t99"}));
}

TEST(Skills, RequestsOnlyForTheLocalPlayersHero) {
  ObjectsState t;
  host::PlayerInfo own;
  own.user_id = 100;  // slot 0
  t.world().own_info = own;
  t.run("hero = base.unit(5) base.player(0)._hero = hero other = base.unit(6)");
  t.run("item = zu_skill(1, " + hash("fire") + ", hero) item._slot_id = 1002 "
        "spell = zu_skill(2, " + hash("ice") + ", hero) spell._slot_id = 3 spell._requirement = 0 "
        "foreign = zu_skill(3, " + hash("fire") + ", other)");
  struct Case {
    const char* call;
    const char* result;
    const char* requests;
  } cases[] = {
      {"spell:cast(true)", "true", "cast_skill(2, true)"},
      {"foreign:cast()", "false", ""},
      {"spell:show_range(nil, 'line')", "true", "show_skill_range(3, \"line\")"},
      {"item:show_range()", "true", "show_skill_range(1002)"},
      {"item:hide_range()", "true", "hide_skill_range(1002)"},
      {"item:move(4)", "true", "move_item(1, 1004)"},
      {"item:move(2)", "false", ""},   // its own index
      {"spell:move(4)", "false", ""},  // not an item
      {"spell:upgrade()", "true", "upgrade_skill(2)"},
      {"item:upgrade()", "true", "upgrade_skill(1)"},
      {"(function() item._requirement = 1 return item:upgrade() end)()", "false", ""},
      {"foreign:hide_range()", "false", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.eval("tostring(" + std::string(c.call) + ")"), c.result) << c.call;
    EXPECT_EQ(t.requests(), c.requests) << c.call;
  }
  t.world().skill_tips[2] = {"short", "tip", "up"};
  t.run("spell._level = 2");
  EXPECT_EQ(t.eval("table.concat({spell:get_tip()}, '|')"), "tip|short|up");
  EXPECT_EQ(t.requests(), "skill_texts(2, " + hash("ice") + ", 2)");
  t.run("spell:client_channel_finish()");
  EXPECT_EQ(t.stand_ins.map_server.records().back(),
            "{args={name=\"ice\"},type=\"client_channel_finish\"}");
  // A removed skill requests nothing.
  t.world().remove_skill(5, 2, host::name_hash("ice"));
  t.frame();
  EXPECT_EQ(t.eval("tostring(spell:cast())"), "false");
}

TEST(Skills, HotKeysFromTheSessionsKeyLists) {
  ObjectsState t;
  auto list = [](std::vector<const char*> keys) {
    host::HotKeyGroup group;
    for (const char* key : keys) group.keys.push_back({"", key});
    group.list = true;
    return group;
  };
  auto spell = list({"Q", "W", "E", "R", "D", "F", "G", "H", "Z", "X", "C"});
  spell.name = "spell_cast";
  auto quick = list({"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "A"});
  quick.name = "spell_quick_cast";
  auto item = list({"I1", "I2", "I3", "I4", "I5", "I6"});
  item.name = "item_cast";
  auto item_quick = list({"J1", "J2", "J3", "J4", "J5", "J6"});
  item_quick.name = "item_quick_cast";
  t.stand_ins.session.hot_key_groups = {spell, quick, item, item_quick};
  t.run("u = base.unit(5) s = zu_skill(1, 1, u)");
  struct Case {
    int slot;
    bool smart;
    const char* key;
  } cases[] = {
      {0, false, "Q"},    {7, false, "H"},    {7, true, "8"},    {8, false, ""},
      {2000, false, "Z"}, {2002, true, "A"},  {2003, false, ""}, {1002, false, "I3"},
      {1002, true, "J3"}, {1006, false, ""},  {3000, false, ""},
  };
  for (const auto& c : cases) {
    t.run("s._slot_id = " + std::to_string(c.slot));
    EXPECT_EQ(t.eval(std::string("s:hotkey(") + (c.smart ? "true" : "false") + ")"), c.key)
        << c.slot << " " << c.smart;
  }
}

TEST(Skills, CastingEventsGoThroughTheUnit) {
  ObjectsState t;
  t.enters(5, 1);
  t.frame();
  t.run("watch_on(base.unit(5), 'unit') taken()");
  using Stage = host::RecordingWorld::CastStage;
  const auto fire = host::name_hash("fire");
  t.world().cast_stage(Stage::start, 5, fire, 100, 500);
  t.world().cast_stage(Stage::channel, 5, fire, 200, 500);
  t.world().cast_stage(Stage::shot, 5, fire, 300, 500);
  t.world().cast_stage(Stage::stop, 5, 1);  // a hash that names no skill
  t.world().cast_stage(Stage::stop, 0, fire);  // no unit
  t.frame();
  EXPECT_EQ(t.eval("(function() local kept = {} for _, l in ipairs(seen) do "
                   "if l:sub(1, 4) == 'unit' then kept[#kept + 1] = l end end seen = kept "
                   "return taken() end)()"),
            "unit:单位-施法开始(unit#5,fire,100,500) unit:单位-施法引导(unit#5,fire,200,500) "
            "unit:单位-施法出手(unit#5,fire,300,500) unit:单位-施法停止(unit#5,nil)");
}

TEST(Buffs, AttachUpdateAndDetachWithTheirEvents) {
  ObjectsState t;
  t.run("u = base.unit(5)");
  // Called at once, not at the start of a frame, so times read exactly.
  auto host_calls = [&](const char* name, auto... values) {
    const auto outcome = t.state->callback("game_events", name, values...);
    EXPECT_TRUE(outcome.ok) << outcome.error;
  };
  const long long stun = host::name_hash("stun");
  host_calls("on_buff_attached", 5LL, stun, 1LL, 5000.0, 3000.0, 2LL);
  EXPECT_EQ(t.eval("taken()"),
            "game:状态-获得(unit#5,buff#stun1) game:状态-改变层数(buff#stun1,2) "
            "game:状态-更新层数(unit#5,buff#stun1)");
  t.run("b = zu_buff(5, " + std::to_string(stun) + ", 1)");
  EXPECT_EQ(t.eval("b:get_time() .. ' ' .. b:get_remaining() .. ' ' .. b:get_stack() .. ' ' .. tostring(b)"),
            "5 3 2 {buff|stun-1} <- {unit|未知|-5} <- {未知}");
  for (int i = 0; i < 125; ++i) t.frame();
  EXPECT_EQ(t.eval("b:get_remaining()"), "1");
  host_calls("on_buff_attached", 5LL, stun, 1LL, 5000.0, 3000.0, 2LL);  // again: the same object
  EXPECT_EQ(t.eval("zu_buff(5, " + std::to_string(stun) + ", 1) == b and #seen"), "3");
  t.eval("taken()");
  struct Case {
    double total, remaining;
    long long stack;
    const char* events;
    const char* after;  // time remaining stack
  } cases[] = {
      {5000, 2000, 2, "", "5 2 2"},
      {-1, -1, 4, "game:状态-改变层数(buff#stun1,4) game:状态-更新层数(unit#5,buff#stun1)", "5 2 4"},
      {8000, 1000, -3, "", "8 1 4"},
  };
  for (const auto& c : cases) {
    host_calls("on_buff_update", 5LL, stun, 1LL, c.total, c.remaining, c.stack);
    EXPECT_EQ(t.eval("taken()"), c.events) << c.stack;
    EXPECT_EQ(t.eval("b:get_time() .. ' ' .. b:get_remaining() .. ' ' .. b:get_stack()"), c.after)
        << c.stack;
  }
  for (int i = 0; i < 70; ++i) t.frame();
  EXPECT_EQ(t.eval("b:get_remaining()"), "0");
  t.world().detach_buff(5, stun, 1);                     // now through the stand-in
  t.world().detach_buff(5, host::name_hash("slow"), 4);  // never attached
  t.world().attach_buff(5, 12345, 1, 1, 1, 1);           // a hash that names no buff
  t.frame();
  EXPECT_EQ(t.eval("taken()"),
            "game:状态-失去(unit#5,buff#stun1) game:状态-失去(unit#5,buff#slow4)");
  EXPECT_EQ(t.eval("tostring(u:find_buff())"), "nil");
}

}  // namespace

namespace {

using testing_support::ObjectsState;

// The hero pick: a start record with three heroes (the second unknown), a
// click and a pick made before this state joined.
constexpr const char* kStart =
    R"({"available_hero_list": [{"hero_id": 101}, {"hero_id": 999}, {"hero_id": 102}],
        "pick_time": 30, "random_type": RANDOM,
        "click_hero_notify": [{"slot_id": 1, "hero_id": 101}],
        "pick_hero_notify": [{"slot_id": 0, "hero_id": 102}, {"slot_id": 9, "hero_id": 102}]})";

std::string start_record(const char* random) {
  std::string text = kStart;
  text.replace(text.find("RANDOM"), 6, random);
  return text;
}

TEST(HeroPick, AStartFillsTheListTimerAndChoiceAndReplaysClicksAndPicks) {
  ObjectsState t;
  t.run(R"(
    for _, name in ipairs({'游戏-选择英雄', '选择英雄-点击', '选择英雄-选择', '游戏-选择英雄完成'}) do
      base.game:event(name, function(_, player, hero)
        seen[#seen + 1] = name .. '(' .. (player and player:get_slot_id() or '') .. ',' .. (hero or '') .. ')'
      end)
    end
    sh = base.select_hero
  )");
  EXPECT_EQ(t.eval("sh:show_timer() .. ' ' .. tostring(sh:show_random()) .. ' ' .. #sh:hero_list()"),
            "0.0 false 0");
  auto outcome = t.state->callback("game_events", "on_hero_pick_start_notify", start_record("1"));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(t.eval("taken()"),
            "游戏-选择英雄(,) 选择英雄-点击(1,footman) 选择英雄-选择(0,hero)");
  EXPECT_EQ(t.eval("#sh:hero_list() .. ' ' .. sh:hero_list()[1] .. '[' .. sh:hero_list()[2] .. '] ' .. "
                   "sh:hero_list()[3]"),
            "3 footman[] hero");
  EXPECT_EQ(t.eval("sh:show_timer() .. ' ' .. tostring(sh:show_random())"), "30.0 true");
  for (int i = 0; i < 1250; ++i) t.frame();  // 20 seconds
  EXPECT_EQ(t.eval("sh:show_timer()"), "10.0");
  for (int i = 0; i < 700; ++i) t.frame();
  EXPECT_EQ(t.eval("sh:show_timer()"), "0.0");

  // A second start with fewer heroes and no random choice.
  outcome = t.state->callback("game_events", "on_hero_pick_start_notify",
                              std::string(R"({"available_hero_list": [{"hero_id": 102}], "pick_time": 5,
                                              "random_type": 2})"));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(t.eval("#sh:hero_list() .. ' ' .. sh:hero_list()[1] .. '[' .. sh:hero_list()[2] .. '] ' .. "
                   "tostring(sh:show_random())"),
            "1 hero[] false");
  t.run("taken()");
  t.state->callback("game_events", "on_select_hero_click_hero_notify", 2, 101);
  t.state->callback("game_events", "on_select_hero_pick_notify", 1, 555);
  t.state->callback("game_events", "on_select_hero_pick_notify", 7, 101);  // no player
  t.state->callback("game_events", "on_select_hero_pick_all_confirmed_notify", 3);
  EXPECT_EQ(t.eval("taken()"), "选择英雄-点击(2,footman) 选择英雄-选择(1,) 游戏-选择英雄完成(,)");
  EXPECT_EQ(t.lines(host::Level::info),
            (std::vector<std::string>{"选择英雄-选择\t{player|1-user-1|\"name1\"|101}\t"}));
  EXPECT_EQ(t.eval("sh:show_timer()"), "3.0");
  // A start that is no JSON is reported and changes nothing.
  t.logs.clear();
  t.state->callback("game_events", "on_hero_pick_start_notify", "nope");
  EXPECT_FALSE(t.lines(host::Level::error).empty());
  EXPECT_EQ(t.eval("#sh:hero_list() .. ' ' .. sh:show_timer()"), "1 3.0");
}

TEST(HeroPick, PicksAndClicksGoToTheHostAndDropsToTheMapServer) {
  ObjectsState t;
  t.run("sh = base.select_hero sh:select_hero('hero') sh:select_hero('nothing') sh:click_hero('footman') "
        "sh:click_hero('nothing') sh:click_random_hero() sh:show_hero('hero', 1, 2, 3)");
  EXPECT_EQ(t.requests(), "pick_hero(102, false) | click_hero(101, 0) | click_hero(-1, 0)");
  t.run("s = zu_skill(4, 1, base.unit(5)) s._slot_id = 1002 base.item.drop(s, base.point(10, 20))");
  EXPECT_EQ(t.stand_ins.map_server.records().back(),
            "{args={slot=2,x=10,y=20},type=\"drop_item\"}");
}

}  // namespace
