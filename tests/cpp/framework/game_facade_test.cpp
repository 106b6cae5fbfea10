// The game facade: host callbacks raised as game events, key handling,
// input sent to the map server, the facade's methods.
#include "game_facade_test.hpp"

namespace {

using testing_support::FacadeState;
using testing_support::SentMessage;
using testing_support::unpack_sent;

std::vector<SentMessage> sent(FacadeState& t) {
  std::vector<SentMessage> messages;
  for (const auto& bytes : t.stand_ins.map_server.sent()) messages.push_back(unpack_sent(bytes));
  t.stand_ins.map_server.clear();
  return messages;
}

TEST(GameFacade, KeysAreTranslatedCountedAndSentToTheMapServer) {
  FacadeState t;
  t.host_calls("on_key_down", "zero");
  t.host_calls("on_key_down", "zero");  // the host repeats a held key
  EXPECT_EQ(t.eval("base.game:key_state('0')"), "true");
  // The host's name is translated before the state is stored, so asking for "zero" finds nothing.
  EXPECT_EQ(t.eval("base.game:key_state('zero')"), "false");
  t.host_calls("on_key_up", "zero");
  t.host_calls("on_key_up", "zero");
  EXPECT_EQ(t.eval("base.game:key_state('0')"), "false");
  // Of the two downs and two ups, one of each gets through: a repeat changes no state and raises
  // no event.
  EXPECT_EQ(t.seen(), "按键-按下(0) | 按键-松开(0)");

  const auto messages = sent(t);
  ASSERT_EQ(messages.size(), 2u);
  const char* types[] = {"__client_key_down", "__client_key_up"};
  for (size_t i = 0; i < messages.size(); ++i) {
    const auto& m = messages[i];
    EXPECT_EQ(m.type, types[i]);
    ASSERT_EQ(m.args.size(), 2u);
    // The packed type is checked apart from the value, because a script number could also travel
    // as a float.
    EXPECT_EQ(m.args.at("player_id").type, msgpack::type::POSITIVE_INTEGER);
    EXPECT_EQ(m.args.at("player_id").as<int>(), 3);
    EXPECT_EQ(m.args.at("key").as<std::string>(), "0");
  }
}

// The pseudo key goes down after the first physical key and comes up after the last one. Releasing
// the left key while the right is held therefore leaves "Ctrl" down.
TEST(GameFacade, BothControlKeysRaiseThePseudoKeyOnceInOrder) {
  FacadeState t;
  t.host_calls("on_key_down", "LeftControl");
  t.host_calls("on_key_down", "RightControl");
  t.host_calls("on_key_up", "LeftControl");
  EXPECT_EQ(t.eval("base.game:key_state('Ctrl')"), "true");
  t.host_calls("on_key_up", "RightControl");
  EXPECT_EQ(t.eval("base.game:key_state('Ctrl')"), "false");
  EXPECT_EQ(t.seen(),
            "按键-按下(LeftCtrl) | 按键-按下(Ctrl) | 按键-按下(RightCtrl) | "
            "按键-松开(LeftCtrl) | 按键-松开(RightCtrl) | 按键-松开(Ctrl)");
  std::vector<std::string> keys;
  for (const auto& m : sent(t)) keys.push_back(m.type + " " + m.args.at("key").as<std::string>());
  // The server sees the pseudo key as a message of its own, in the same order as the events.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "__client_key_down LeftCtrl", "__client_key_down Ctrl",
                      "__client_key_down RightCtrl", "__client_key_up LeftCtrl",
                      "__client_key_up RightCtrl", "__client_key_up Ctrl"}));
}

// What decides is where the focus was when the key went down, not when it came up. A goes down
// inside the box, so its release is dropped even after the focus has left. B goes down outside, so
// its release is passed on although the box has the focus by then; otherwise the server would see
// B held forever.
TEST(GameFacade, KeysThatWentDownWhileAnInputBoxHadTheFocusAreSwallowed) {
  FacadeState t;
  t.run("box = {}");
  t.run("base.game:event_notify('输入框-获得焦点', box)");
  t.host_calls("on_key_down", "A");
  EXPECT_EQ(t.eval("base.game:key_state('A')"), "true");  // counted all the same
  t.run("base.game:event_notify('输入框-失去焦点', box)");
  t.host_calls("on_key_up", "A");
  t.host_calls("on_key_down", "B");
  t.run("base.game:event_notify('输入框-获得焦点', box)");
  t.host_calls("on_key_up", "B");
  EXPECT_EQ(t.seen(), "按键-按下(B) | 按键-松开(B)");
  const auto messages = sent(t);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].args.at("key").as<std::string>(), "B");
  EXPECT_EQ(messages[1].args.at("key").as<std::string>(), "B");
}

TEST(GameFacade, MouseButtonsAndTheWheelGoToTheMapServerAsGiven) {
  FacadeState t;
  t.host_calls("on_mouse_down", 1);
  t.host_calls("on_mouse_up", "right");
  t.host_calls("on_wheel_move", 120);
  t.host_calls("on_wheel_move", -1.5);
  t.host_calls("on_mouse_move");
  EXPECT_EQ(t.seen(), "鼠标-按下(1) | 鼠标-松开(right) | 滚轮-移动(120) | 滚轮-移动(-1.5) | 鼠标-移动()");
  const auto m = sent(t);
  // Five callbacks give four messages, since a mouse move raises its event but is not sent.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].type, "__client_mouse_down");
  EXPECT_EQ(m[0].args.at("key").type, msgpack::type::POSITIVE_INTEGER);
  EXPECT_EQ(m[0].args.at("key").as<int>(), 1);
  EXPECT_EQ(m[1].type, "__client_mouse_up");
  EXPECT_EQ(m[1].args.at("key").as<std::string>(), "right");
  EXPECT_EQ(m[2].type, "__client_wheel_move");
  // Integers and floats keep their kind on the way: 120 is packed as an integer, -1.5 as a 64-bit
  // float.
  EXPECT_EQ(m[2].args.at("delta_wheel").type, msgpack::type::POSITIVE_INTEGER);
  EXPECT_EQ(m[2].args.at("delta_wheel").as<int>(), 120);
  EXPECT_EQ(m[3].args.at("delta_wheel").type, msgpack::type::FLOAT64);
  EXPECT_EQ(m[3].args.at("delta_wheel").as<double>(), -1.5);
  for (const auto& message : m) EXPECT_EQ(message.args.at("player_id").as<int>(), 3);
}

TEST(GameFacade, WithoutAGameStateOrALocalPlayerInputRaisesEventsAndSendsNothing) {
  // The player can be missing in two ways within a game: local_player may be nil, or it may be a
  // function that returns nothing. Both must be handled before a message is built.
  const struct {
    const char* name;
    host::StateKind kind;
    const char* map_name;
    const char* objects;  // run after the fixture's game objects
  } cases[] = {
      {"application", host::StateKind::application, "Script", ""},
      {"editor", host::StateKind::editor, "Script", ""},
      {"game without the object model", host::StateKind::game, "m", "base.local_player = nil"},
      {"game before the player is known", host::StateKind::game, "m",
       "function base.local_player() end"},
  };
  for (const auto& c : cases) {
    FacadeState t({.info = {.kind = c.kind, .map_name = c.map_name}});
    t.run(c.objects);
    t.host_calls("on_key_down", "one");
    t.host_calls("on_key_up", "one");
    t.host_calls("on_key_down", "LeftControl");
    t.host_calls("on_key_up", "LeftControl");
    t.host_calls("on_mouse_down", 1);
    t.host_calls("on_mouse_up", 1);
    t.host_calls("on_wheel_move", 1);
    EXPECT_EQ(t.seen(),
              "按键-按下(1) | 按键-松开(1) | 按键-按下(LeftCtrl) | 按键-按下(Ctrl) | "
              "按键-松开(LeftCtrl) | 按键-松开(Ctrl) | 鼠标-按下(1) | 鼠标-松开(1) | 滚轮-移动(1)")
        << c.name;
    // A missing player is an ordinary condition here, so it must not leave an error line either.
    EXPECT_TRUE(t.lines(host::Level::error).empty()) << c.name;
    EXPECT_TRUE(t.stand_ins.map_server.sent().empty()) << c.name;
  }
}

TEST(GameFacade, HostCallbacksRaiseTheirEvents) {
  FacadeState t;
  t.host_calls("on_spell_cast_result", "no mana");
  t.host_calls("on_error_tip", "blocked", 2);
  // The second number picks the event: 1 an announcement, 2 chat, 3 an error, and 4 raises
  // nothing. The last one is a time in milliseconds that the event carries in seconds, so 1500
  // becomes 1.5 and 5000 becomes 5.0.
  t.host_calls("on_system_message", "notice", 1, 1500);
  t.host_calls("on_system_message", "hi", 2, 5000);
  t.host_calls("on_system_message", "bad", 3, 0);
  t.host_calls("on_system_message", "ignored", 4, 0);
  t.host_calls("on_notify_chat_message", 2, 1, "gg", 30);
  t.host_calls("on_control_spell_assist", 1, 2, 3, "circle", 500, 20, 600);
  t.host_calls("on_spell_assist_update", 2, 0.5);
  t.host_calls("on_enter_game");
  t.host_calls("on_load_scene_over", "arena");
  t.host_calls("on_game_start", "m");
  t.host_calls("on_game_loading", "textures", 40);
  t.host_calls("on_game_started", "m");
  t.host_calls("on_game_exit", "m");
  t.host_calls("on_url_launch", "m");
  t.host_calls("on_file_changed", "Res/ui", "a.lua", "modified");
  t.host_calls("on_actor_event", 5, "step", "");
  t.host_calls("on_actor_event", 5, "hit", "attack");
  t.host_calls("on_sync_custom_game_attribute", "level", 3);
  EXPECT_EQ(t.seen(),
            "消息-技能(no mana) | 消息-错误(blocked,2) | 消息-公告(notice,1.5) | "
            "消息-聊天(hi,5.0) | 消息-错误(bad,0.0) | 消息-聊天(2,1,gg,30) | "
            "技能指示器-控制(1,2,3,circle,500,20,600) | 技能指示器-更新(2,0.5) | 游戏-开始() | "
            "场景-加载完成(arena) | 加载地图(m) | 加载地图进度(textures,40) | 加载地图完成(m) | "
            "卸载地图(m) | url启动游戏(m) | file_changed(Res/ui,a.lua,modified) | "
            "表现-音效事件(5,step) | 表现-动画事件(5,hit,attack) | 游戏-属性变化(level,3)");
  // Besides its event, the attribute callback writes an info line with the name and value
  // separated by tabs.
  EXPECT_EQ(t.lines(host::Level::info), std::vector<std::string>{"test\tlevel\t3"});
  EXPECT_TRUE(t.stand_ins.map_server.sent().empty());
}

TEST(GameFacade, AnActorTheHostDestroysLeavesAtOnce) {
  FacadeState t;
  t.host_calls("on_actor_destroy", 8);  // not in the map: nothing
  t.host_calls("on_actor_destroy", 7);
  // Two calls leave a single entry, so the unknown id 8 added none.
  EXPECT_EQ(t.eval("#destroyed .. ' ' .. tostring(destroyed[1])"), "1 true");
  EXPECT_EQ(t.seen(), "");
}

TEST(GameFacade, ClicksMoveTheSelection) {
  FacadeState t;
  // The rows run in order on one state, each starting from the selection the row before left
  // behind. Clicking the selected unit again deselects it first and then selects it, so listeners
  // see both events. Reordering rows changes the expected texts.
  const struct {
    bool with_id;
    int id;
    const char* events;
    const char* selected;
  } cases[] = {
      {false, 0, "", "nil"},  // nothing selected: nothing happens
      {true, 1, "unit#1:单位-选中(unit#1)", "unit#1"},
      {true, 2, "unit#1:单位-取消选中(unit#1) | unit#2:单位-选中(unit#2)", "unit#2"},
      {true, 2, "unit#2:单位-取消选中(unit#2) | unit#2:单位-选中(unit#2)", "unit#2"},
      // An id without a unit counts as a click on empty ground.
      {true, 100, "unit#2:单位-取消选中(unit#2)", "nil"},
      {true, 100, "", "nil"},
      {true, 1, "unit#1:单位-选中(unit#1)", "unit#1"},
      {false, 0, "unit#1:单位-取消选中(unit#1)", "nil"},
  };
  for (const auto& c : cases) {
    if (c.with_id) {
      t.host_calls("on_unit_clicked", c.id);
    } else {
      // Called with no argument at all, which is how a click on empty ground arrives.
      t.host_calls("on_unit_clicked");
    }
    EXPECT_EQ(t.seen(), c.events) << c.id;
    EXPECT_EQ(t.eval("tostring(base.game:selected_unit())"), c.selected) << c.id;
  }
}

TEST(GameFacade, ChatTakesTwoKindsAndRefusesOthersAtTheCaller) {
  FacadeState t;
  t.run("base.game:chat('全体', 'hello all')");
  t.run("base.game:chat('队伍', 'hello team')");
  ASSERT_EQ(t.stand_ins.session.chats.size(), 2u);
  EXPECT_EQ(t.stand_ins.session.chats[0].text, "hello all");
  EXPECT_EQ(t.stand_ins.session.chats[0].channel, 0);
  EXPECT_EQ(t.stand_ins.session.chats[1].text, "hello team");
  EXPECT_EQ(t.stand_ins.session.chats[1].channel, 1);
  auto outcome = t.state->run_string("\n\nbase.game:chat('私聊', 'x')", "=caller");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error.rfind("caller:3: 错误的消息对象[私聊]", 0), 0u) << outcome.error;
  // Still two chats: the bad kind is refused before the host is asked to send anything.
  EXPECT_EQ(t.stand_ins.session.chats.size(), 2u);
}

TEST(GameFacade, UnitSearchesAskTheHostPerTagInOrder) {
  FacadeState t;
  // Unit 1 carries both tags, and id 100 has no unit behind it.
  t.stand_ins.session.units_by_tag = {{"hero", {1, 2}}, {"tower", {5, 1}}, {"gone", {100}}};
  // Turns the returned units into their ids, joined by commas in result order, so order and
  // duplicates both show.
  const auto ids = [&](const std::string& call) {
    return t.eval("(function() local ids = {} for i, u in ipairs(" + call +
                  ") do ids[i] = u._id end return table.concat(ids, ',') end)()");
  };
  // Results are joined tag by tag without removing duplicates: hero gives 1,2 and tower gives 5,1,
  // so unit 1 appears twice.
  EXPECT_EQ(ids("base.game:circle_selector(base.point(1, 2, 9), 300, {'hero', 'tower'})"),
            "1,2,5,1");
  EXPECT_EQ(ids("base.game:circle_selector(base.point(1, 2), 300, 'tower')"), "5,1");
  // The host reports id 100, but an id that resolves to no unit is left out of the result.
  EXPECT_EQ(ids("base.game:circle_selector(base.point(1, 2), 300, 'gone')"), "");
  const size_t searches = t.stand_ins.session.searches.size();
  EXPECT_EQ(ids("base.game:circle_selector(base.point(1, 2), 300, 7)"), "");
  EXPECT_EQ(t.stand_ins.session.searches.size(), searches);  // no tags: no search
  EXPECT_EQ(ids("base.game:line_selector(base.point(1, 2), 400, 50, base.point(0, 1), 'hero')"),
            "1,2");
  EXPECT_EQ(ids("base.game:sector_selector(base.point(3, 4), 500, 60, base.point(1, 0), 'tower')"),
            "5,1");
  // The result holds the very objects of the unit table, not copies, so scripts can compare units
  // by identity.
  EXPECT_EQ(t.eval("base.game:circle_selector(base.point(0, 0), 1, 'hero')[1] == units[1]"),
            "true");

  // Many matches cost no native stack.
  std::vector<std::int64_t> crowd(200000);
  // The ids cycle through 1 to 99 and so stay clear of 100, which would be dropped and spoil the
  // count.
  for (size_t i = 0; i < crowd.size(); ++i) crowd[i] = 1 + static_cast<std::int64_t>(i % 99);
  t.stand_ins.session.units_by_tag["crowd"] = crowd;
  EXPECT_EQ(t.eval("#base.game:circle_selector(base.point(0, 0), 1, 'crowd')"), "200000");

  using Search = host::RecordingGame::Search;
  const auto& s = t.stand_ins.session.searches;
  // Guards the indexing below; stopping here is better than reading past the end of the list.
  ASSERT_GE(s.size(), 7u);
  const auto same = [](const Search& a, const Search& b) {
    return a.shape == b.shape && a.measures == b.measures && a.tag == b.tag;
  };
  // The point was given as (1, 2, 9), and its third coordinate does not reach the host.
  EXPECT_TRUE(same(s[0], {"circle", {1, 2, 300}, "hero"}));
  EXPECT_TRUE(same(s[1], {"circle", {1, 2, 300}, "tower"}));
  // Index 4 follows the two searches of the first call and one each for "tower" and "gone"; the
  // call with 7 added none. The measures are the point, the two sizes, then the coordinates of the
  // second point.
  EXPECT_TRUE(same(s[4], {"line", {1, 2, 400, 50, 0, 1}, "hero"}));
  EXPECT_TRUE(same(s[5], {"sector", {3, 4, 500, 60, 1, 0}, "tower"}));
}

TEST(GameFacade, CommandsAndQueriesForwardToTheHost) {
  FacadeState t;
  t.stand_ins.session.shown_time = -42;
  t.stand_ins.session.cursor = {1.5, -2, 3};
  t.stand_ins.session.scene_change_result = false;
  EXPECT_EQ(t.eval("base.game:show_timer()"), "-42");
  // The host's answer is passed back as it is, so a refused scene change shows as false.
  EXPECT_EQ(t.eval("base.game:set_game_scene('arena', 2)"), "false");
  EXPECT_EQ(t.stand_ins.session.scene_changes, (std::vector<std::vector<std::string>>{{"arena", "2"}}));
  t.run("base.game:lock_camera() base.game:unlock_camera()");
  EXPECT_EQ(t.stand_ins.session.camera_locks, (std::vector<bool>{true, false}));
  EXPECT_EQ(t.eval("table.concat(base.game:input_mouse(), ',')"), "1.5,-2.0,3.0");
  t.run("base.game:camera_focus(base.unit(4)) base.game:camera_focus()");
  // Focusing on no unit reaches the host as id 0.
  EXPECT_EQ(t.stand_ins.session.focused, (std::vector<std::int64_t>{4, 0}));
  t.run("units[6] = base.unit(6) units[6].visible = false");
  t.run("base.game:select_unit(base.unit(5)) base.game:select_unit(units[6]) "
        "base.game:select_unit()");
  // Of the three requests only unit 5 arrives: the invisible unit 6 and the call without a unit
  // are dropped in the facade.
  EXPECT_EQ(t.stand_ins.session.touched, (std::vector<std::int64_t>{5}));
  t.run("server_send = base.game.server('custom') server_send({n = 1}) server_send({n = 2.0})");
  const auto m = sent(t);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].type, "custom");
  EXPECT_EQ(m[0].args.at("n").type, msgpack::type::POSITIVE_INTEGER);
  // A whole number written as 2.0 remains a float in the message; it is not narrowed to an
  // integer.
  EXPECT_EQ(m[1].args.at("n").type, msgpack::type::FLOAT64);
}

TEST(GameFacade, LoadingLeftCountsDownOnTheMonotonicClockAndStopsAtZero) {
  FacadeState t;
  EXPECT_EQ(t.eval("base.game:loading_left()"), "0.0");
  // The duration is in seconds while the test clock advances in milliseconds. After 2500 ms, 10 -
  // 2.5 leaves 7.5.
  t.host_calls("on_start_loading", 10);
  EXPECT_EQ(t.eval("base.game:loading_left()"), "10.0");
  t.clock.advance_ms(2500);
  EXPECT_EQ(t.eval("base.game:loading_left()"), "7.5");
  t.clock.advance_ms(8000);
  // By now 10.5 s have passed, so the plain difference would be -0.5; the result is held at zero.
  EXPECT_EQ(t.eval("base.game:loading_left()"), "0.0");
  t.clock.advance_ms(8000);
  EXPECT_EQ(t.eval("base.game:loading_left()"), "0.0");
}

TEST(GameFacade, HotKeysAreTranslatedCachedAndDroppedWhenSettingsChange) {
  FacadeState t;
  t.stand_ins.session.hot_key_groups = {{"skills", {{"q", "zero"}, {"w", "NumPadZero"}}},
                              {"items", {{"use", "L"}}}};
  EXPECT_EQ(t.eval("base.game:hotkey().skills.q .. '|' .. base.game:hotkey().skills.w .. '|' .. "
                   "base.game:hotkey().items.use"),
            "0|Num 0|L");
  // Comparing tables in the script checks identity: both calls must return the same cached table.
  EXPECT_EQ(t.eval("base.game:hotkey() == base.game:hotkey()"), "true");
  // Five calls so far, but the host was read once.
  EXPECT_EQ(t.stand_ins.session.hot_key_reads, 1);
  t.stand_ins.session.hot_key_groups = {{"skills", {{"q", "one"}}}};
  // The callback only drops the cache. The host is read again at the next hotkey() call, which
  // brings the count to 2; without the callback the old keys would still be returned.
  t.host_calls("on_game_setting_changed");
  EXPECT_EQ(t.seen(), "游戏-设置变化()");
  EXPECT_EQ(t.eval("base.game:hotkey().skills.q"), "1");
  EXPECT_EQ(t.stand_ins.session.hot_key_reads, 2);
}

TEST(GameFacade, MethodsThatCallScriptsLetACoroutineSuspendInside) {
  FacadeState t;
  t.stand_ins.session.units_by_tag = {{"hero", {1, 2}}, {"tower", {5}}};
  // Every script function the facade calls back is made to sleep. The original base.unit is kept
  // in a local first, because the replacement calls it and would otherwise call itself. A facade
  // method that held a native call open around these functions could not be suspended, and the
  // coroutine would fail.
  t.run(R"(
    local co = require 'Res/script/common/base/co'
    local unit = base.unit
    unit(4).is_visible = function(u) co.sleep(5) return u.visible end
    function base.unit(id) co.sleep(5) return unit(id) end
    co.async(function()
      found = base.game:circle_selector({0, 0}, 1, {'hero', 'tower'})
      base.game:select_unit(units[4])
      done = true
    end)
  )");
  // The first unit lookup is still asleep, so nothing has been assigned yet.
  EXPECT_EQ(t.eval("found"), "nil");
  // The bound of ten frames, 40 ms, covers the three lookups and the visibility check at 5 ms
  // each, and keeps a coroutine that died from hanging the test.
  for (int i = 0; i < 10 && t.eval("done") != "true"; ++i) t.driver->frame(4);
  ASSERT_EQ(t.eval("done"), "true");
  // Three units came back, with ids 1, 2 and 5, so suspending between the lookups neither lost nor
  // reordered a result.
  EXPECT_EQ(t.eval("#found .. ':' .. found[1]._id .. found[2]._id .. found[3]._id"), "3:125");
  EXPECT_EQ(t.stand_ins.session.touched, (std::vector<std::int64_t>{4}));
}

TEST(GameFacade, ReplayEndAsksTheStartupAppToExit) {
  FacadeState t;
  // A preload entry makes require return this replacement, so it has to be in place before the
  // callback loads the module. It notes the key, the record's type and its first key.
  t.run(R"(
    sent_states = {}
    package.preload['base.lobby'] = function()
      return {send_luastate_broadcast = function(key, record)
        sent_states[#sent_states + 1] = key .. ':' .. type(record) .. ':' .. tostring(next(record))
      end}
    end)");
  t.host_calls("on_replay_stopped");
  // The trailing nil shows that the record is an empty table.
  EXPECT_EQ(t.eval("table.concat(sent_states, ',')"), "退出:table:nil");
  EXPECT_EQ(t.lines(host::Level::info), std::vector<std::string>{"on_replay_stopped"});
  // The state only asks by broadcast; it must not end the app itself.
  EXPECT_EQ(t.stand_ins.app.exits(), 0);
}

TEST(GameFacade, ReplayEndWithLogUploadEndsTheAppWhenTheUploadCompletes) {
  FacadeState t({.args = {{"sendlogwhenreplaystopped", ""}}});
  // The replacement stores the completion function instead of calling it, so the test decides when
  // the upload is finished.
  t.run(R"(
    uploads = {}
    package.preload['base.upload_log'] = function()
      return function(prefix, done, count)
        uploads[#uploads + 1] = {prefix = prefix, done = done, count = count}
      end
    end)");
  t.host_calls("on_replay_stopped");
  EXPECT_EQ(t.eval("#uploads .. uploads[1].prefix .. tostring(uploads[1].count)"), "1replaylognil");
  EXPECT_EQ(t.lines(host::Level::info),
            (std::vector<std::string>{"on_replay_stopped", "will upload log", "will call upload log"}));
  // The upload has begun but not completed, so exiting now would cut it off.
  EXPECT_EQ(t.stand_ins.app.exits(), 0);
  t.run("uploads[1].done('replaylog.zip', 'http://logs/1')");
  EXPECT_EQ(t.stand_ins.app.exits(), 1);
}

TEST(GameFacade, HotReloadKeepsTheFacadeStateAndLeavesItsCallbacksUnguarded) {
  FacadeState t;
  t.host_calls("on_key_down", "LeftShift");
  t.host_calls("on_unit_clicked", 1);
  // Joins the handler counts of three events into one text: 1, 1 and 2 read as "112".
  const char* own_handlers =
      "#base.game._events['输入框-获得焦点'] .. #base.game._events['输入框-失去焦点'] .. "
      "#base.game._events['画面-分辨率变化']";
  // The resolution is followed by the screen module and the global scale.
  EXPECT_EQ(t.eval(own_handlers), "112");
  // Reloading twice would raise the counts with each pass if the modules registered their handlers
  // again.
  t.run("reload() reload()");
  EXPECT_EQ(t.eval(own_handlers), "112") << "the modules' own handlers are registered once";
  EXPECT_EQ(t.eval("base.game:key_state('Shift')"), "true");
  EXPECT_EQ(t.eval("tostring(base.game:selected_unit())"), "unit#1");
  // Discards the events of the key press and the selection, leaving only the release to be
  // compared.
  t.seen();
  t.host_calls("on_key_up", "LeftShift");
  // The release still brings "Shift" up, which needs the press counted before the reloads.
  EXPECT_EQ(t.seen(), "按键-松开(LeftShift) | 按键-松开(Shift)");
  // Stored a second time, the callback is the bare function: its error
  // now reaches the host.
  t.run("function base.local_player() error('no player') end");
  // The press needs the local player's id for its message, so the replaced function fails inside
  // the callback, and the result reports failure to the host.
  EXPECT_FALSE(t.state->callback("game_events", "on_key_down", "A").ok);
}

}  // namespace

namespace {

using testing_support::FacadeState;

// A second state of the same process, started and recording like the first.
std::unique_ptr<host::ScriptState> second_state(FacadeState& t) {
  auto state = t.another_state();
  testing_support::prepare_facade(*state);
  return state;
}

// Reads and empties the recorder of the given state in one evaluation; the fixture's own seen()
// covers the first state only.
std::string seen_in(host::ScriptState& state) {
  return testing_support::eval_in(
      state.lua(), "(function() local text = table.concat(seen, ' | ') seen = {} return text end)()");
}

TEST(GameFacadeBroadcast, EveryStateTheSendersIncludedSeesTheValuesInTheirPlaces) {
  FacadeState t;
  auto other = second_state(t);
  // Empty places must survive the trip: in ('x', nil, 2.5, nil, false) the number stays third and
  // false stays fifth, so the length cannot be taken from the values before the first nil.
  const struct {
    const char* send;
    const char* seen;
  } cases[] = {
      {"base.game:send_broadcast()", "广播()"},
      {"base.game:send_broadcast('更新完毕', 3)", "广播(更新完毕,3)"},
      {"base.game:send_broadcast('x', nil, 2.5, nil, false)", "广播(x,nil,2.5,nil,false)"},
      {"base.game:send_broadcast('删除缓存重新更新')", "广播(删除缓存重新更新)"},
  };
  for (const auto& c : cases) {
    t.run(c.send);
    EXPECT_EQ(t.seen(), "") << c.send;  // handed out by the host, not inside the send
    t.driver->frame(16);
    EXPECT_EQ(t.seen(), c.seen) << c.send;
    EXPECT_EQ(seen_in(*other), c.seen) << c.send;
  }
  // One entry per send, however many states receive it.
  ASSERT_EQ(t.stand_ins.app.broadcasts().size(), 4u);
  EXPECT_EQ(t.stand_ins.app.broadcasts()[0], "");  // no values: the empty text
}

TEST(GameFacadeBroadcast, HandlersByNameReceiveOnlyTheArguments) {
  FacadeState t;
  auto other = second_state(t);
  // The handler is registered in the other state, so a call to it proves delivery across states as
  // well as the choice by name.
  ASSERT_TRUE(other->run_string(R"(
    got = {}
    base.game:broadcast('A', function(...) got[#got + 1] = table.concat({...}, ',') end)
  )").ok);
  t.run("base.game:send_broadcast('B', 9) base.game:send_broadcast('A', 1, 2)");
  t.driver->frame(16);
  // One call in all: "B" is skipped, and "A" arrives with 1 and 2 but without its own name.
  EXPECT_EQ(testing_support::eval_in(other->lua(), "#got .. ':' .. got[1]"), "1:1,2");
}

TEST(GameFacadeBroadcast, TextsThatAreNotArraysAreReportedByTheGuard) {
  FacadeState t;
  // The first text breaks off inside an array; the second can be read but is a bare number. Both
  // must fail before an event is raised.
  for (const char* text : {"[1,", "5"}) {
    // Cleared for each text, so the two error lines counted below belong to that text alone.
    t.logs.clear();
    t.host_calls("on_broadcast", text);
    EXPECT_EQ(t.lines(host::Level::error).size(), 2u) << text;
    EXPECT_EQ(t.seen(), "") << text;
  }
}

TEST(GameFacadeResult, TheWinnerComesFromTheGameDataAndGivesItsTeam) {
  FacadeState t;
  t.host_calls("on_game_result", R"({"GameData": {"Winner": 2, "Time": 30}})");
  EXPECT_EQ(t.seen(), "游戏-结束()");
  EXPECT_EQ(t.eval("base.game:get_winner()"), "2");
  // The team is looked up through the winning player: player 2 belongs to team 20.
  EXPECT_EQ(t.eval("base.game:get_winner_team().team_id"), "20");

  // Without GameData: reported, no event, the last winner stays.
  t.host_calls("on_game_result", R"({"Winner": 4})");
  EXPECT_EQ(t.lines(host::Level::error).size(), 2u);
  EXPECT_EQ(t.seen(), "");
  EXPECT_EQ(t.eval("base.game:get_winner()"), "2");

  // Each step toward the team may suspend the calling coroutine.
  t.run(R"(
    local co = require 'Res/script/common/base/co'
    local player, team = base.player, base.team
    function base.player(slot)
      co.sleep(5)
      local p = player(slot)
      local get = p.get_team_id
      p.get_team_id = function(self) co.sleep(5) return get(self) end
      return p
    end
    function base.team(id) co.sleep(5) return team(id) end
    co.async(function() winner_team = base.game:get_winner_team() end)
  )");
  // The lookup sleeps in base.player first, so the method has not returned yet.
  EXPECT_EQ(t.eval("winner_team"), "nil");
  // The player, its team id and the team each sleep 5 ms, 15 ms in all, well within the 40 ms this
  // loop allows.
  for (int i = 0; i < 10 && t.eval("winner_team") == "nil"; ++i) t.driver->frame(4);
  EXPECT_EQ(t.eval("winner_team.team_id"), "20");
}

}  // namespace
