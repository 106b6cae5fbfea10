// Units: one object per host id, entering and leaving view with their
// attribute events, their actors, methods and host requests.
#include "objects_state.hpp"

namespace {

using testing_support::ObjectsState;

// Calling base.unit with no id, or with id 0, returns no values at all rather than nil, so both
// counts are 0 and join to "00".
TEST(Units, OneObjectPerIdHeldWeaklyUnlessInView) {
  ObjectsState t;
  EXPECT_EQ(t.eval("select('#', base.unit()) .. select('#', base.unit(0))"), "00");
  // The second result tells whether this call made the object: true on the first call for 5, false
  // on the next, which returns the same object.
  t.run("u, made = base.unit(5) again, made_again = base.unit(5)");
  EXPECT_EQ(t.eval("tostring(made) .. tostring(made_again) .. tostring(u == again)"),
            "truefalsetrue");
  // A fresh unit reads its defaults.
  EXPECT_EQ(t.eval("u:get('生命') .. u:get_level() .. u:get_skill_points() .. '[' .. u:get_name() .. ']'"),
            "000[]");
  EXPECT_EQ(t.eval("u:get_class() .. u:get_tag() .. tostring(u:get_data())"), "未知未知nil");
  // The minus sign is a separator between name and id, not part of the id: the name is empty here,
  // while a named unit prints as footman-5.
  EXPECT_EQ(t.eval("tostring(u)"), "{unit|未知|-5} <- {未知}");
  EXPECT_EQ(t.eval("u.type .. tostring(u:is_visible()) .. tostring(base.unit_info().unit_map[5] == u)"),
            "unitfalsetrue");

  t.enters(6, 0);
  t.frame();
  // Both u and again refer to unit 5, so both must be cleared before collecting. Unit 7 is dropped
  // at once because its result is never stored.
  t.run("base.unit(7) u, again = nil, nil collectgarbage() collectgarbage()");
  // Nothing held 5 and 7; the unit in view stays.
  EXPECT_EQ(t.eval("tostring(base.unit_info().unit_map[5]) .. tostring(base.unit_info().unit_map[7])"),
            "nilnil");
  // No script variable refers to unit 6, so only being in view can have kept it through the
  // collection.
  EXPECT_EQ(t.eval("base.unit_info().unit_map[6]:is_visible()"), "true");
  EXPECT_EQ(t.eval("select(2, base.unit(5))"), "true");  // made afresh
}

TEST(Units, EnteringViewNewAndKnown) {
  struct Case {
    // This decides whether the object exists before it enters view. It is stored in the global
    // keep because an object out of view is held only weakly and could otherwise be collected.
    const char* before;  // run before the unit enters view
    // Pairs of a numeric attribute id and its value. Scripts see id 1 as 生命 and id 2 as 等级; the
    // pair {99, 1} raises no event although its value is not 0.
    std::vector<std::pair<std::int64_t, double>> attributes;
    // In the second case the earlier update already stored 50 for id 1, so entering with {1, 50}
    // and {2, 3} raises only the change of 等级 to 3. The taken() in its script discards the events
    // of that update.
    const char* events;
  } cases[] = {
      // New: the attributes are stored silently, then it enters view.
      {"", {{1, 50}, {2, 3}}, "game:单位-进入视野(unit#5)"},
      // Known from an attribute update while out of view.
      {"keep = base.unit(5) base.event.on_unit_attributes_changed({[5] = {[1] = 50}}) taken()",
       {{1, 50}, {2, 3}}, "game:单位-进入视野(unit#5) game:单位-属性变化(unit#5,等级,3)"},
      // Known: it enters view first, then one change per changed attribute;
      // a repeated value and 0 for an absent attribute raise nothing.
      {"keep = base.unit(5) keep._attribute['生命'] = 50", {{1, 50}, {2, 3}, {3, 0}, {99, 1}},
       "game:单位-进入视野(unit#5) game:单位-属性变化(unit#5,等级,3)"},
  };
  for (const auto& c : cases) {
    ObjectsState t;
    t.run(c.before);
    t.enters(5, 1, c.attributes);
    t.frame();
    EXPECT_EQ(t.eval("taken()"), c.events) << c.before;
    t.run("held = base.unit(5)");
    // The stored values must end up the same in every case; only the events raised on the way
    // differ.
    EXPECT_EQ(t.eval("held:get('生命') .. ' ' .. held:get_level() .. ' ' .. held:get('技能点')"),
              "50 3 0");
    EXPECT_EQ(t.eval("held:get_name() .. ' ' .. held:get_class() .. ' ' .. tostring(held:get_owner())"),
              "footman melee {player|1-user-1|\"name1\"|101}");
    EXPECT_EQ(t.eval("tostring(held)"), "{unit|melee|footman-5} <- {player|1-user-1|\"name1\"|101}");
  }
}

TEST(Units, EventsGoToTheUnitItsOwnerThenTheGame) {
  ObjectsState t;
  t.enters(5, 1);
  t.frame();
  // The closing taken() discards the event of entering view, so that the next check sees attribute
  // changes only. The game's events are recorded without a watch_on here.
  t.run("watch_on(base.unit(5), 'unit') watch_on(base.player(1), 'player') taken()");
  t.world().change_unit(5, 1, 80);
  t.world().change_unit(5, 2, 2);
  // Setting 2 a second time must not add an event: two changed attributes times three stages give
  // exactly six entries.
  t.world().change_unit(5, 2, 2);
  t.frame();
  // The order among the attributes of one update is not fixed: sort them.
  EXPECT_EQ(t.eval("(function() table.sort(seen) return taken() end)()"),
            "game:单位-属性变化(unit#5,生命,80) game:单位-属性变化(unit#5,等级,2) "
            "player:单位-属性变化(unit#5,生命,80) player:单位-属性变化(unit#5,等级,2) "
            "unit:单位-属性变化(unit#5,生命,80) unit:单位-属性变化(unit#5,等级,2)");
  t.world().change_unit(5, 1, 80);  // the value it has
  t.world().change_unit(5, 3, 0);   // 0 for an absent attribute
  t.frame();
  EXPECT_EQ(t.eval("taken()"), "");

  // One stage's failing handler stops neither its others nor the later stages.
  t.run("base.unit(5):event('单位-离开视野', function() error('broken') end)");
  // The sorted list above cannot show the order of the stages, since sorting puts game before
  // player before unit. Leaving view raises one event per stage, so the unsorted record here
  // proves unit, player, game.
  t.world().unit_leaves(5);
  t.frame();
  EXPECT_EQ(t.eval("taken()"),
            "unit:单位-离开视野(unit#5) player:单位-离开视野(unit#5) game:单位-离开视野(unit#5)");
  // The handler's error must still reach the log, although it stopped nothing.
  EXPECT_EQ(t.lines(host::Level::error).empty(), false);
}

TEST(Units, AHandlerMaySuspendItsCoroutineBetweenTheStages) {
  ObjectsState t;
  t.enters(5, 1);
  t.frame();
  t.run(R"(
    u = base.unit(5) taken()
    u:event('ping', function() coroutine.yield() end)
    watch_on(base.player(1), 'player')
    base.player(1):event('ping', function() seen[#seen + 1] = 'player:ping' end)
    base.game:event('ping', function() seen[#seen + 1] = 'game:ping' end)
    co = coroutine.create(function() u:event_notify('ping') seen[#seen + 1] = 'done' end)
    coroutine.resume(co)
  )");
  EXPECT_EQ(t.eval("taken()"), "");  // suspended in the unit's handler
  // The coroutine is resumed from a timer callback, outside the call that started it. The assert
  // turns a failed resume into an error instead of letting it pass unnoticed.
  t.run("base.wait(10, function() assert(coroutine.resume(co)) end)");
  t.frame();
  // The remaining stages run after the resume and before event_notify returns, so 'done' comes
  // last.
  EXPECT_EQ(t.eval("taken()"), "player:ping game:ping done");
}

TEST(Units, LeavingViewKeepsTheObjectAndEnteringAgainRaisesWhatChanged) {
  ObjectsState t;
  t.enters(5, 0, {{1, 10}});
  t.frame();
  // Without this reference the object could be collected once the unit leaves view, and the second
  // entry would then meet a new object and raise no attribute change.
  t.run("held = base.unit(5)");
  t.world().unit_leaves(5);
  t.frame();
  EXPECT_EQ(t.eval("taken()"), "game:单位-进入视野(unit#5) game:单位-离开视野(unit#5)");
  EXPECT_EQ(t.eval("tostring(held:is_visible()) .. held:get('生命')"), "false10");
  // Id 1 keeps its value 10 and raises nothing; id 2 was absent and is now 4, which gives the
  // single change. The slot also goes from 0 to 2, so the owner must be read afresh.
  t.enters(5, 2, {{1, 10}, {2, 4}});
  t.frame();
  EXPECT_EQ(t.eval("taken()"), "game:单位-进入视野(unit#5) game:单位-属性变化(unit#5,等级,4)");
  EXPECT_EQ(t.eval("held:is_visible() and held:get_owner() == base.player(2)"), "true");
}

TEST(Units, ActorsOfTheUnitInfoButThoseExcludedForTheLocalSlot) {
  struct Case {
    // With no list the actor is made for everyone; with a list it is skipped only if the local
    // slot, 3, is in it. So {2, 3} makes nothing and {0, 1} makes the actor.
    std::optional<std::vector<std::int64_t>> excluded;
    const char* requests;
  } cases[] = {
      {std::nullopt,
       "create_actor(\"fire\", true) | attach_to_socket(1, 5, \"hand\") | "
       "set_actor_location(1, 1.0, 2.0, 3.0, true) | set_actor_rotation(1, 0.0, 90.0, 0.0) | "
       "set_actor_scale(1, 2.0, true) | set_actor_shadow(1, true) | set_actor_owner(1, 4) | "
       "set_actor_volume(1, 0.5) | set_actor_asset(1, \"blue\") | play_actor(1)"},
      {std::vector<std::int64_t>{2, 3}, ""},   // the local player's slot is 3
      {std::vector<std::int64_t>{0, 1}, "create_actor"},
  };
  for (const auto& c : cases) {
    ObjectsState t;
    t.world().local_player_slot = 3;
    host::RecordingWorld::UnitActor actor;
    actor.name = "fire";
    actor.socket = "hand";
    actor.position = {1, 2, 3};
    actor.rotation = {0, 90, 0};
    actor.scale = 2;
    actor.cast_shadow = true;
    actor.exclude_slots = c.excluded;
    actor.owner_id = 4;
    actor.volume = 0.5;
    actor.asset = "blue";
    host::RecordingWorld::UnitActor unknown;
    unknown.name = "nothing";  // no row in the actor data: not made
    host::RecordingWorld::Entering info;
    info.slot = 0;
    // The map is keyed by the server's actor ids, -7 and -8, whereas the requests name the created
    // actor by the host's own id, 1.
    info.actors = {{-7, actor}, {-8, unknown}};
    t.world().unit_enters(5, info);
    t.frame();
    const std::string requests = t.requests();
    // Only the beginning is compared, so the last case can give just "create_actor". An empty
    // expectation would match any requests, which is why it gets an exact check below.
    EXPECT_EQ(requests.substr(0, std::string(c.requests).size()), c.requests);
    if (std::string(c.requests).empty()) {
      EXPECT_EQ(requests, "");
    }
    // For the empty string, requests[0] is the terminating zero, so an excluded actor must not be
    // in the map either.
    EXPECT_EQ(t.eval("base.actor_info().server_actor_map[-7] ~= nil"), c.requests[0] ? "true" : "false");
  }
}

TEST(Units, SkillsAndBuffsFoundAndWalkedInOrder) {
  ObjectsState t;
  t.run(R"(
    u = base.unit(5)
    local function skill(name, slot) return {_name = name, _slot_id = slot,
      get_type = function(s) return ({[0] = '英雄', [1] = '物品'})[s._slot_id // 1000] end} end
    a, b, c = skill('fire', 1003), skill('ice', 2), skill('fire', 0)
    u.skill[a], u.skill[b], u.skill[c] = 11, 12, 13
    local function buff(name, index) return {name = name, index = index} end
    u.buff.B = {[2] = buff('B', 2), [1] = buff('B', 1)}
    u.buff.A = {[5] = buff('A', 5)}
    function names(iterator, field)
      local parts = {}
      for object in iterator do parts[#parts + 1] = object[field] .. (object.index or object._slot_id) end
      return table.concat(parts, ' ')
    end
  )");
  // The walk goes by slot id, not by insertion or name: 0, 2, 1003. Slot // 1000 gives the type,
  // so 1003 is number 3 among the 物品 skills.
  EXPECT_EQ(t.eval("names(u:each_skill(), '_name')"), "fire0 ice2 fire1003");
  EXPECT_EQ(t.eval("names(u:each_skill('物品'), '_name')"), "fire1003");
  // Buffs are ordered by name, then by index, although B was filled with 2 before 1 and ahead of
  // A.
  EXPECT_EQ(t.eval("names(u:each_buff(), 'name')"), "A5 B1 B2");
  EXPECT_EQ(t.eval("names(u:each_buff('B'), 'name')"), "B1 B2");
  EXPECT_EQ(t.eval("u:find_buff('B').index .. tostring(u:find_buff('C'))"), "1nil");
  struct Case {
    const char* call;
    const char* found;
  } cases[] = {
      {"u:find_skill('ice')", "b"},
      {"u:find_skill(3, '物品')", "a"},
      {"u:find_skill(2, '英雄')", "b"},
      {"u:find_skill(0, '英雄')", "c"},
      {"u:find_skill('none')", "nil"},
      {"u:find_skill(7, '英雄')", "nil"},
  };
  for (const auto& c : cases) {
    // The lookup table turns the found object into its letter. Reading a table with a nil key
    // gives nil in Lua, so a failed search becomes 'nil' without an error.
    EXPECT_EQ(t.eval("({[a] = 'a', [b] = 'b', [c] = 'c'})[" + std::string(c.call) + "] or 'nil'"),
              c.found)
        << c.call;
  }
  // A missing type and an unknown one raise the same message, and the exact comparison also
  // requires it to carry no script position in front.
  EXPECT_EQ(t.eval("select(2, pcall(u.find_skill, u, 3))"), "find_skill 使用数字索引时必须要有类型");
  EXPECT_EQ(t.eval("select(2, pcall(u.find_skill, u, 3, '魔法'))"),
            "find_skill 使用数字索引时必须要有类型");
  // The walk is over a snapshot: a skill lost meanwhile is still given.
  EXPECT_EQ(t.eval("(function() local n = 0 for s in u:each_skill() do u.skill = {} n = n + 1 end return n end)()"),
            "3");
}

TEST(Units, LabelsFromTheEditorObjectData) {
  ObjectsState t;
  t.run(R"(
    base.eff.init_cache({dict = {footman = {Filter = {'ground', 'melee'}}, hero = {}}, user_data = {}})
    u = base.unit(5) u._name = 'footman'
    h = base.unit(6) h._name = 'hero'
    n = base.unit(7)
  )");
  EXPECT_EQ(t.eval("tostring(u:has_label('melee')) .. tostring(u:has_label('air'))"), "truefalse");
  // Neither a data row without a Filter nor a unit whose name was never set raises an error; both
  // count as not having the label.
  EXPECT_EQ(t.eval("tostring(h:has_label('melee')) .. tostring(n:has_label('melee'))"), "falsefalse");
}

TEST(Units, HostQueriesAndRequests) {
  ObjectsState t;
  // Only unit 5 is given host data. Unit 6 exists as a script object alone, so its position and
  // facing read as 0.
  auto& unit = t.world().units[5];
  unit.location = host::WorldXYZ{1.5, 2, 3};
  unit.facing = 90;
  unit.sockets["head"] = {1, 2, 3, 4, 5, 6};
  t.run("u = base.unit(5) other = base.unit(6)");
  struct Case {
    const char* call;
    const char* result;
    const char* requests;
  } cases[] = {
      {"table.concat({u:get_xy()}, ' ')", "1.5 2.0", ""},
      {"table.concat({other:get_xy()}, ' ')", "0.0 0.0", ""},
      {"table.concat({u:get_point():get_xy()}, ' ') .. ' ' .. u:get_point()[3]", "1.5 2.0 3.0", ""},
      {"table.concat({u:get_socket_point('head')}, ' ')", "1.0 2.0 3.0 4.0 5.0 6.0", ""},
      {"select('#', u:get_socket_point('foot'))", "0", ""},
      {"u:get_height() .. ' ' .. u:get_facing() .. ' ' .. other:get_facing()", "3.0 90.0 0.0", ""},
      {"tostring(u:set_highlight(true, 'red', 2)) .. tostring(u:get_highlight())", "truetrue",
       "set_unit_highlight(5, true, \"red\", 2)"},
      {"tostring(u:set_xray_enable(true)) .. tostring(u:get_xray_enable())", "truetrue",
       "set_unit_xray(5, true)"},
      {"(function() u:attach_model('sword.mdl', 'hand', 'grip') u:detach_model('sword.mdl') "
       "u:change_model('x') return '' end)()",
       "",
       "attach_model(5, \"sword.mdl\", \"hand\", \"grip\") | detach_model(5, \"sword.mdl\") | "
       "change_model(5, \"x\")"},
      {"(function() u:attach_to(other, 'back') u:attach_to(9) u:attach_to(u) u:attach_to('x') "
       "return '' end)()",
       "",
       "attach_to_socket(5, 6, \"back\") | attach_to_socket(5, 9)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.eval(c.call), c.result) << c.call;
    // Each case expects its own requests only, including none for plain queries, so a query that
    // also sent something would fail here.
    EXPECT_EQ(t.requests(), c.requests) << c.call;
  }
  // Both lines come from the last case: attaching the unit to itself, then to 'x'. The bare id 9
  // is accepted as a target and is sent without a socket.
  EXPECT_EQ(t.lines(host::Level::error),
            (std::vector<std::string>{"cannot attach actor to iteself.", "attach to target nil."}));
}

TEST(Units, CastGoesToTheMapServer) {
  ObjectsState t;
  t.run("u = base.unit(5) u:cast('fire', base.unit(9), {power = 2}) u:cast('blink', base.point(1, 2))");
  const auto records = t.stand_ins.map_server.records();
  // The check must stop the test on failure, since records[0] and records[1] are read next.
  ASSERT_EQ(records.size(), 2u);
  // A unit target is sent as its id with the flag true. A point is sent as a coordinate list with
  // the flag false, and its missing z becomes 0.0.
  EXPECT_EQ(records[0],
            "{args={data={power=2},name=\"fire\",target=9,target_is_unit_id=true},type=\"cast\"}");
  EXPECT_NE(records[1].find("target_is_unit_id=false"), std::string::npos) << records[1];
  EXPECT_NE(records[1].find("target=[1,2,0.0]"), std::string::npos) << records[1];
}

TEST(Units, HoveringRaisesOnTheGameOnly) {
  ObjectsState t;
  // The unit is watched only to prove a negative: if the event also went to the unit, a "unit:"
  // entry would show up.
  t.run("watch_on(base.unit(5), 'unit')");
  t.state->callback("game_events", "on_unit_hovered", 5);
  // Without an id this means hovering has ended, and the event then carries no unit.
  t.state->callback("game_events", "on_unit_hovered");
  EXPECT_EQ(t.eval("taken()"), "game:单位-悬停开始(unit#5) game:单位-悬停结束()");
  EXPECT_EQ(t.lines(host::Level::info), (std::vector<std::string>{"5", "nil"}));
}

}  // namespace
