// Players from the map's player settings, their host info, attributes,
// hero, connection events and the local player; teams, groups and forces.
#include "objects_state.hpp"

namespace {

using testing_support::ObjectsState;

// The slots each_player gives, joined by spaces.
constexpr const char* kSlots = R"(
  function slots(iterator)
    local parts = {}
    for p in iterator do parts[#parts + 1] = p:get_slot_id() end
    return table.concat(parts, ' ')
  end
)";

TEST(Players, OnePerSettingWalkedFromSlotZeroToTheFirstGap) {
  struct Case {
    const char* config;
    const char* all;       // each_player()
    const char* users;     // each_player('user')
    const char* slot3;     // player(3) ~= nil
  } cases[] = {
      {"", "", "", "false"},
      {"[player_setting]\n0 = {'user', 1}\n", "0", "", "false"},
      {"[player_setting]\n0 = {'computer', 1}\n1 = {'user', 1}\n3 = {'user', 2}\n", "0 1", "1",
       "true"},
      {"[player_setting]\n1 = {'user', 1}\n2 = {'user', 1}\n", "", "", "false"},
  };
  for (const auto& c : cases) {
    // The host gives slot 0 a computer.
    ObjectsState t(c.config, [](host::RecordingWorld& world) { world.players[0].type = 4; });
    t.run(kSlots);
    EXPECT_EQ(t.eval("slots(base.each_player())"), c.all) << c.config;
    EXPECT_EQ(t.eval("slots(base.each_player('user'))"), c.users) << c.config;
    EXPECT_EQ(t.eval("tostring(base.player(3) ~= nil)"), c.slot3) << c.config;
  }
}

TEST(Players, SettingsThatBreakTheRulesRaise) {
  struct Case {
    const char* config;
    const char* error;
  } cases[] = {
      {"[player_setting]\n0 = {'robot', 1}\n", "the source must be"},
      {"[player_setting]\n0 = {'user', 0}\n", "not a whole team number above 0"},
      {"[player_setting]\n0 = {'user', 1.5}\n", "not a whole team number above 0"},
      {"[player_setting]\n-1 = {'user', 1}\n", "not a whole slot of at least 0"},
      {"[player_setting]\n0 = 'user'\n", "not a {source, team} pair"},
  };
  for (const auto& c : cases) {
    testing_support::TestState t(
        testing_support::Setup{.info = {.map_name = "objects_map", .main_map_name = "common"}});
    t.stand_ins.game_tables.set("../config", c.config);
    const auto outcome = t.state->require("base");  // the forces build the players at load
    EXPECT_FALSE(outcome.ok) << c.config;
    EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
  }
}

TEST(Players, HostInfoTypesAndTextForms) {
  // Slot 3 has no user: type code 1; slot 4 an AI; slot 1 a computer.
  ObjectsState t("[player_setting]\n0 = {'user', 1}\n1 = {'computer', 2}\n2 = {'user', 3}\n"
                 "3 = {'user', 1}\n4 = {'user', 1}\n",
                 [](host::RecordingWorld& world) {
                   world.players.erase(3);
                   host::PlayerInfo ai;
                   ai.user_id = 7;
                   ai.type = 2;
                   world.players[4] = ai;
                   world.players[1].type = 4;
                   world.players[0].icon = "face";
                   world.players[0].border = "gold";
                   world.players[0].loading_progress = 0.25;
                 });
  struct Case {
    int slot;
    const char* text;
    const char* controller;
    const char* state;
  } cases[] = {
      {0, "{player|0-user-1|\"name0\"|100}", "human", "online"},
      {1, "{player|1-computer-2}", "computer", "online"},
      {3, "{player|3-user-1|\"\"|0}", "human", "offline"},
      {4, "{player|4-ai-1|\"\"|7}", "ai", "offline"},
  };
  for (const auto& c : cases) {
    const std::string p = "base.player(" + std::to_string(c.slot) + ")";
    EXPECT_EQ(t.eval("tostring(" + p + ")"), c.text);
    EXPECT_EQ(t.eval(p + ":controller()"), c.controller) << c.slot;
    EXPECT_EQ(t.eval(p + ":game_state()"), c.state) << c.slot;
  }
  EXPECT_EQ(t.eval("base.player(3)._type .. base.player(3)._ptype"), "1user");
  t.run("p = base.player(0)");
  EXPECT_EQ(t.eval("p:user_icon() .. ' ' .. p:user_border()"),
            "image/LoadingHead/face.png image/LoadingHeadBox/gold.png");
  EXPECT_EQ(t.eval("p:user_name() .. p:user_title() .. p:get_hero_name() .. p:loading_progress()"),
            "name00.25");
  EXPECT_EQ(t.eval("p:get('金钱') .. tostring(p:get('无')) .. p:get_team_id() .. p:get_team().id"),
            "0nil11");
  EXPECT_EQ(t.eval("base.player(9) == nil and base.player(2):get_team():get_id() == 3"), "true");
}

TEST(Players, TheLocalPlayerIsFoundWhenTheHostKnowsTheUserThenKept) {
  // Slot 0 is a computer: each_player of type "user" gives none, yet the
  // local user in slot 2 is found.
  ObjectsState t("[player_setting]\n0 = {'computer', 1}\n2 = {'user', 1}\n",
                 [](host::RecordingWorld& world) {
                   world.players[0].type = 4;
                   world.players[2].type = 1;
                 });
  EXPECT_EQ(t.eval("base.local_player() == nil"), "true");  // the host knows no user yet
  host::PlayerInfo own;
  own.user_id = 102;
  t.world().own_info = own;
  EXPECT_EQ(t.eval("base.local_player():get_slot_id()"), "2");
  t.world().own_info.reset();
  EXPECT_EQ(t.eval("base.local_player() == base.player(2)"), "true");  // kept
}

TEST(Players, TheLocalPlayerFeedsTheInputForwardingAndTheWinnerTeam) {
  ObjectsState t;
  host::PlayerInfo own;
  own.user_id = 101;
  t.world().own_info = own;
  t.state->callback("game_events", "on_wheel_move", 3);
  const auto records = t.stand_ins.map_server.records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back(), "{args={delta_wheel=3,player_id=1},type=\"__client_wheel_move\"}");
  t.state->callback("game_events", "on_game_result", "{\"GameData\": {\"Winner\": 2}}");
  EXPECT_EQ(t.eval("base.game.get_winner_team():get_id()"), "2");
}

TEST(Players, AttributeEventsInNumberOrderTheHeroAFrameLater) {
  ObjectsState t;
  t.run("p = base.player(0) watch_on(p, 'player')");
  t.world().change_player(0, 6, 30);  // 金钱
  t.world().change_player(0, 1, 7);   // 英雄ID
  t.world().change_player(0, 3, 2);   // 队伍
  t.world().change_player(0, 5, 9);   // 复活时间上限: the hero died
  t.world().change_player(0, 4, 500); // 复活时间: stored only
  t.world().change_player(0, 99, 1);  // no name
  t.world().change_player(7, 6, 1);   // no player of that slot
  host::RecordingWorld::Entering hero;
  hero.unit_type_id = 102;
  hero.slot = 1;
  t.world().unit_enters(7, hero);     // the hero's unit comes after its id
  t.frame();
  EXPECT_EQ(t.eval("taken()"),
            "player:玩家-改变队伍(player#0,team#2) game:玩家-改变队伍(player#0,team#2) "
            "player:玩家-英雄死亡(player#0) game:玩家-英雄死亡(player#0) "
            "player:玩家-属性变化(player#0,金钱,30) game:玩家-属性变化(player#0,金钱,30) "
            "game:单位-进入视野(unit#7)");
  EXPECT_EQ(t.lines(host::Level::info), (std::vector<std::string>{"sync player hero id:\t7"}));
  EXPECT_EQ(t.eval("tostring(p:get_hero())"), "nil");
  t.frame();
  EXPECT_EQ(t.eval("taken()"), "player:玩家-改变英雄(player#0,unit#7) game:玩家-改变英雄(player#0,unit#7)");
  EXPECT_EQ(t.eval("p:get_hero()._id .. ' ' .. p:get_hero_name() .. ' ' .. p:get_team_id()"),
            "7 hero 2");

  // Repeated values raise nothing; the revival time alone neither.
  t.world().change_player(0, 6, 30);
  t.world().change_player(0, 4, 700);
  t.world().change_player(0, 5, 0);  // revived
  t.frame();
  t.frame();
  EXPECT_EQ(t.eval("taken()"), "player:玩家-英雄复活(player#0) game:玩家-英雄复活(player#0)");
}

TEST(Players, HeroFacingAndRebornTime) {
  ObjectsState t;
  t.run("p = base.player(0)");
  t.run("p:set_hero_upper_body_facing(90, true) p:cancel_hero_upper_body_facing(200)");
  EXPECT_EQ(t.requests(), "");
  EXPECT_EQ(t.lines(host::Level::error),
            (std::vector<std::string>{"设置上半身朝向失败，没有英雄", "取消上半身朝向失败，没有英雄"}));
  t.run("p._hero = base.unit(8) p:set_hero_upper_body_facing(90, true) "
        "p:cancel_hero_upper_body_facing(200)");
  EXPECT_EQ(t.requests(),
            "set_hero_upper_body_facing(8, 90.0, true) | cancel_hero_upper_body_facing(8, 200.0)");

  struct Case {
    double revival;  // from now, ms
    double whole;
    const char* reborn;
  } cases[] = {
      {0, 0, "0 0"},
      {5000, 8000, "5000 8000"},
      {-100, 8000, "0 8000"},  // the revival time is past
  };
  for (const auto& c : cases) {
    t.run("p._attribute['复活时间'] = base.clock() + " + std::to_string(static_cast<int>(c.revival)) +
          " p._attribute['复活时间上限'] = " + std::to_string(static_cast<int>(c.whole)));
    EXPECT_EQ(t.eval("table.concat({p:get_hero_reborn()}, ' ')"), c.reborn) << c.revival;
  }
}

TEST(Players, ConnectionAndLoadingProgress) {
  ObjectsState t;
  t.run("p = base.player(1)");
  struct Case {
    bool online;
    const char* events;
  } cases[] = {
      {true, ""},  // the stored flag
      {false, "game:玩家-断线(player#1)"},
      {false, ""},
      {true, "game:玩家-重连(player#1)"},
  };
  for (const auto& c : cases) {
    t.state->callback("game_events", "on_slot_state_change", 1, 101, "name1", 0, c.online);
    EXPECT_EQ(t.eval("taken()"), c.events) << c.online;
  }
  EXPECT_EQ(t.eval("p:game_state()"), "online");
  t.state->callback("game_events", "on_loading_progress_notify", 1, 50);
  t.state->callback("game_events", "on_loading_progress_notify", 9, 50);  // no player
  EXPECT_EQ(t.eval("p:loading_progress()"), "0.5");
  EXPECT_EQ(t.eval("taken()"), "");
}

TEST(Teams, OnePerTeamNumberWithItsPlayersAsTheyMove) {
  ObjectsState t;
  t.run(kSlots);
  EXPECT_EQ(t.eval("base.team(9) == nil and base.team(1) == base.team(1)"), "true");
  const auto debug = t.lines(host::Level::debug);
  EXPECT_EQ(std::count(debug.begin(), debug.end(), "初始化队伍\t1"), 1);
  EXPECT_EQ(std::count(debug.begin(), debug.end(), "初始化队伍\t2"), 1);
  EXPECT_EQ(t.eval("slots(base.team(1):each_player()) .. '/' .. slots(base.team(2):each_player())"),
            "0 1/2");
  t.world().change_player(1, 3, 2);  // 队伍
  t.frame();
  EXPECT_EQ(t.eval("slots(base.team(1):each_player()) .. '/' .. slots(base.team(2):each_player())"),
            "0/1 2");
}

TEST(Groups, InsertionOrderedAndWeak) {
  ObjectsState t;
  t.run(R"(
    a, b, c = {n = 'a'}, {n = 'b'}, {n = 'c'}
    g = base.group({a, b, a})
    function order(set)
      local parts = {}
      for i, m in set:ipairs() do parts[#parts + 1] = i .. m.n end
      return table.concat(parts, ' ')
    end
  )");
  EXPECT_EQ(t.eval("g:len() .. ' ' .. g.max .. ' ' .. order(g)"), "2 3 1b 2a");  // a counts once, last
  t.run("g:insert(c) g:insert(b) g:remove(a) g:insert(a)");
  EXPECT_EQ(t.eval("order(g) .. ' ' .. g.max"), "1b 2c 3a 5");
  EXPECT_EQ(t.eval("tostring(g:has(c)) .. tostring(g:has({}))"), "truefalse");
  EXPECT_EQ(t.eval("g:random() ~= nil and g:has(g:random())"), "true");
  t.run("g:clear()");
  EXPECT_EQ(t.eval("g:len() .. g.max .. select('#', g:random()) .. order(g)"), "000");
  t.run("g:insert({n = 'lost'}) g:insert(c) collectgarbage() collectgarbage()");
  EXPECT_EQ(t.eval("order(g) .. ' ' .. g.max"), "1c 2");  // nothing else held the first one
}

TEST(Forces, StandingForcesFromTheSettingsAndNewOnes) {
  ObjectsState t;
  t.run(R"(
    function order(force)
      local parts = {}
      for _, p in force:ipairs() do parts[#parts + 1] = p:get_slot_id() end
      return table.concat(parts, ' ')
    end
  )");
  EXPECT_EQ(t.eval("order(base.force.all) .. '/' .. order(base.force.user) .. '/' .. "
                   "order(base.force.computer)"),
            "0 1 2/0 1/2");
  EXPECT_EQ(t.eval("order(base.force.team[1]) .. '/' .. order(base.force.team[2]) .. '/' .. "
                   "tostring(base.force.team[3])"),
            "0 1/2/nil");
  t.run("f = base.force({base.player(2)}) f:insert(base.player(0))");
  EXPECT_EQ(t.eval("f.type .. ' ' .. order(f) .. ' ' .. f:len() .. tostring(f:has(base.player(1)))"),
            "force 2 0 2false");
  EXPECT_EQ(t.eval("select('#', base.force():random())"), "0");
}

}  // namespace
