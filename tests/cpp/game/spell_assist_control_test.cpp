// The skill aiming control: the sections of the aiming indicator as the
// host is asked to show, place, turn and scale them, for the mouse and the
// joystick, over the grow time, with activation and a preset aim; the
// handlers' state; the record's functions.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/name_hash.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TestState;

// Part 1 a fixed range picture; part 2 a merged arrow (start 10 x 20,
// centre 100 x 20, end 30 x 20, so at width 40 the start is 20 long and the
// end 60); part 3 a movable rectangle, its first section following the aim,
// its second turning with it (the indicator's movement type).
constexpr const char* kAssist =
    "[arrow]\nAssistType = 2\nAssistShape = 2\nAssistParts = {\n"
    "  {Merge = false, EnabledMove = false, Sections = {{Height = 200, Width = 200}}},\n"
    "  {Merge = true, EnabledMove = true, Sections = {{Height = 10, Width = 20},\n"
    "    {Height = 100, Width = 20}, {Height = 30, Width = 20}}},\n"
    "  {Merge = false, EnabledMove = true, Sections = {{Height = 50, Width = 25, Movement = 1},\n"
    "    {Height = 50, Width = 25}}},\n"
    "}\n"
    "[circle]\nAssistType = 1\nAssistShape = 1\nAssistParts = {\n"
    "  {EnabledMove = true, Sections = {{Height = 50, Width = 25}}},\n"
    "}\n"
    // Merged parts of four and of two sections (fixed ones: always shown).
    "[odd]\nAssistParts = {\n"
    "  {Merge = true, Sections = {{Height = 10, Width = 20}, {Height = 100, Width = 20},\n"
    "    {Height = 30, Width = 20}, {Height = 5, Width = 5}}},\n"
    "}\n"
    "[pair]\nAssistParts = {\n"
    "  {Merge = true, Sections = {{Height = 10, Width = 20}, {Height = 100, Width = 20}}},\n"
    "}\n";

// Full sizes: range 800, size 600, width 40.
constexpr const char* kSkills =
    "[growing]\ngrow_time = 10\nrange = 800\ndistance = 600\nrectangle_width = 40\n"
    "initial_range = 400\ninitial_distance = 300\ninitial_width = 20\n"
    "[instant]\ngrow_time = 0\nrange = 800\ndistance = 600\nrectangle_width = 40\n"
    "initial_range = 400\ninitial_distance = 300\ninitial_width = 20\n"
    "[plain]\ngrow_time = 10\nrange = 800\ndistance = 600\nrectangle_width = 40\n"
    "[short]\nrange = 800\ndistance = 50\nrectangle_width = 40\n"
    "[no_range]\ndistance = 600\nrectangle_width = 40\n"
    "[round]\nrange = 800\ndistance = 600\nrectangle_width = 40\n"
    "[odd]\nrange = 800\ndistance = 600\nrectangle_width = 40\n"
    "[pair]\nrange = 800\ndistance = 600\nrectangle_width = 40\n"
    "[no_client]\nrange = 800\n"
    "[no_assist]\nrange = 800\n"
    "[hostile]\ngrow_time = nan\nrange = inf\ndistance = 600\nrectangle_width = 40\n"
    "initial_distance = 'far'\n";

constexpr const char* kClient =
    "[growing]\nAssistName = 'arrow'\n[instant]\nAssistName = 'arrow'\n"
    "[plain]\nAssistName = 'arrow'\n[short]\nAssistName = 'arrow'\n"
    "[no_range]\nAssistName = 'arrow'\n[round]\nAssistName = 'circle'\n"
    "[no_assist]\nAssistName = 'missing'\n[hostile]\nAssistName = 'arrow'\n"
    "[odd]\nAssistName = 'odd'\n[pair]\nAssistName = 'pair'\n";

std::string number(double value) {
  if (std::fabs(value) < 1e-9) value = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

struct AimState : TestState {
  AimState()
      : TestState(Setup{.info = {.map_name = "aim_map", .main_map_name = "common"}}) {
    stand_ins.game_tables.set("SpellData", kSkills);
    stand_ins.game_tables.set("ClientSpell", kClient);
    stand_ins.game_tables.set("SpellAssist", kAssist);
    start_up();
    run("aim = require 'base.spell_assist_control'");
    // The caster at (100, 200, 5); the mouse over world (400, 600), so the
    // aim is (300, 400) from the caster, as the skill joystick's direction.
    aim().unit_position = {100, 200, 5};
    stand_ins.screen.mouse_at = {1360, -60};
    aim().spell_stick = {0.6, 0.8};
    aim().spell_deflection = 1;
  }

  host::RecordingAim& aim() { return stand_ins.aim; }

  void host_calls(const char* name, auto... values) {
    auto outcome = state->callback("game_events", name, values...);
    ASSERT_TRUE(outcome.ok) << outcome.error;
  }
  void control(bool show, const char* skill) {
    host_calls("on_control_spell_assist", show, static_cast<long long>(host::name_hash(skill)), 0,
               0, 0, 0, 0);
  }
  void update(double time) {
    host_calls("on_spell_assist_update", 0, time);
  }

  // "shown x,y,z turned x,y scaled h,w" of what the host holds for the
  // section; what was never asked is left out.
  std::string section(std::int64_t part, std::int64_t number_) {
    const auto found = aim().sections.find({part, number_});
    if (found == aim().sections.end()) return "none";
    const auto& s = found->second;
    std::string text = !s.shown ? "?" : *s.shown ? "shown" : "hidden";
    if (s.position) {
      text += " at " + number(s.position->x) + "," + number(s.position->y) + "," +
              number(s.position->z);
    }
    if (s.direction) text += " turned " + number(s.direction->x) + "," + number(s.direction->y);
    if (s.scale) text += " scaled " + number(s.scale->height) + "," + number(s.scale->width);
    return text;
  }
};

TEST(SpellAssistControl, SectionsAsLaidOutForEachCase) {
  struct Section {
    int part, number;
    const char* record;
  };
  struct Case {
    const char* what;
    const char* skill;
    const char* script;  // run after the control event, before the update
    double time;
    std::vector<Section> sections;
  };
  const Case cases[] = {
      {"grow time 0: full size from the first update; movable parts hidden",
       "instant", "", 0,
       {{1, 1, "shown at 100,200,5 scaled 4,4"},
        {2, 1, "hidden at 100,200,5 turned 300,400 scaled 2,2"},
        {2, 2, "hidden at 112,216,5 turned 300,400 scaled 5.2,2"},
        {2, 3, "hidden at 424,632,5 turned 300,400 scaled 2,2"},
        {3, 1, "hidden at 400,600,5 scaled 12,1.6"},
        {3, 2, "hidden at 100,200,5 turned 300,400 scaled 12,1.6"}}},
      {"half the grow time from 0.5: 0.75 of range 800, size 600, width 40",
       "growing", "", 5,
       {{1, 1, "shown at 100,200,5 scaled 3,3"},
        {2, 1, "hidden at 100,200,5 turned 300,400 scaled 1.5,1.5"},
        {2, 2, "hidden at 109,212,5 turned 300,400 scaled 3.9,1.5"},
        {2, 3, "hidden at 343,524,5 turned 300,400 scaled 1.5,1.5"},
        {3, 1, "hidden at 400,600,5 scaled 9,1.2"}}},
      {"the start of the growth", "growing", "", 0, {{1, 1, "shown at 100,200,5 scaled 2,2"}}},
      {"a time that is not a number counts as 0", "growing", "", std::nan(""),
       {{1, 1, "shown at 100,200,5 scaled 2,2"}}},
      {"at the grow time, full size", "growing", "", 10, {{1, 1, "shown at 100,200,5 scaled 4,4"}}},
      {"after it, full size", "growing", "", 25, {{3, 1, "hidden at 400,600,5 scaled 12,1.6"}}},
      {"no initial values: fractions 1, full size at once", "plain", "", 5,
       {{1, 1, "shown at 100,200,5 scaled 4,4"}, {3, 2, "hidden at 100,200,5 turned 300,400 scaled 12,1.6"}}},
      {"start and end longer than the size: a centre scale of 0", "short", "", 0,
       {{2, 2, "hidden at 112,216,5 turned 300,400 scaled 0,2"},
        {2, 3, "hidden at 94,192,5 turned 300,400 scaled 2,2"}}},
      {"activated: every section shown", "instant",
       "base.game:event_notify('技能指示器-激活', 1, 2, 0.5)", 0,
       {{1, 1, "shown at 100,200,5 scaled 4,4"},
        {2, 2, "shown at 112,216,5 turned 300,400 scaled 5.2,2"},
        {3, 1, "shown at 400,600,5 scaled 12,1.6"}}},
      {"a preset (1, 0) with 300: the aim, whatever the mouse does", "instant",
       "base.game:event_notify('技能指示器-初始化显示', 1, 0, 300)", 0,
       {{2, 3, "shown at 640,200,5 turned 1,0 scaled 2,2"},
        {3, 1, "shown at 400,200,5 scaled 12,1.6"},
        {3, 2, "shown at 100,200,5 turned 1,0 scaled 12,1.6"}}},
      {"the activation clears the preset", "instant",
       "base.game:event_notify('技能指示器-初始化显示', 1, 0, 300) "
       "base.game:event_notify('技能指示器-激活')",
       0, {{3, 1, "shown at 400,600,5 scaled 12,1.6"}}},
      {"a preset without a distance is none", "instant",
       "base.game:event_notify('技能指示器-初始化显示', 1, 0)", 0,
       {{3, 1, "shown at 400,600,5 scaled 12,1.6"}}},
      {"joystick at full deflection: the aim at the cast range", "instant",
       "aim.change_operation_type(aim.OPT_JOYSTICK)", 0,
       {{3, 1, "hidden at 580,840,5 scaled 12,1.6"},
        {2, 1, "hidden at 100,200,5 turned 0.6,0.8 scaled 2,2"}}},
      {"joystick with a cast range of 0: the aim at the indicator size", "no_range",
       "aim.change_operation_type(aim.OPT_JOYSTICK)", 0,
       {{3, 1, "hidden at 460,680,5 scaled 12,1.6"}, {1, 1, "shown at 100,200,5 scaled 0,0"}}},
      {"a circle scales its width as its height; it follows", "round", "", 0,
       {{1, 1, "hidden at 400,600,5 scaled 12,12"}}},
      {"a merged part's fourth section is only shown", "odd", "", 0,
       {{1, 3, "shown at 424,632,5 turned 300,400 scaled 2,2"}, {1, 4, "shown"}}},
      {"a merged part of two sections: no end, the centre takes the rest", "pair", "", 0,
       {{1, 2, "shown at 112,216,5 turned 300,400 scaled 5.8,2"}, {1, 3, "none"}}},
      {"data that is not a finite number counts as absent", "hostile", "", 3,
       {{1, 1, "shown at 100,200,5 scaled 0,0"}, {3, 1, "hidden at 400,600,5 scaled 12,1.6"}}},
  };
  for (const auto& c : cases) {
    AimState t;
    t.control(true, c.skill);
    t.run(c.script);
    t.aim().clear_sections();
    t.update(c.time);
    for (const auto& s : c.sections) {
      EXPECT_EQ(t.section(s.part, s.number), s.record)
          << c.what << ": part " << s.part << " section " << s.number;
    }
  }
}

TEST(SpellAssistControl, ScriptRecordsAreReadRawAndGiveTheHostFiniteNumbersOnly) {
  AimState t;
  t.run(R"(
    local parts = base.table.SpellAssist.arrow.AssistParts
    parts[1].Sections[1].Height = 0                    -- the range over 0
    parts[2].Sections[1].Width = 1e-320                -- a quotient past the largest number
    parts[3].Sections[1] = setmetatable({}, {__index = function() error('read') end})
    setmetatable(parts, {__index = function() error('parts') end, __len = error})
  )");
  t.control(true, "instant");
  t.update(0);
  EXPECT_EQ(t.section(1, 1), "shown at 100,200,5 scaled 0,0");
  EXPECT_EQ(t.section(2, 1), "hidden at 100,200,5 turned 300,400 scaled 0,0");
  EXPECT_EQ(t.section(2, 2), "hidden at 100,200,5 turned 300,400 scaled 5.4,2");
  EXPECT_EQ(t.section(3, 1), "hidden at 100,200,5 turned 300,400 scaled 0,0");
  EXPECT_EQ(t.section(3, 2), "hidden at 100,200,5 turned 300,400 scaled 12,1.6");
  EXPECT_TRUE(t.lines(host::Level::error).empty());
}

TEST(SpellAssistControl, SetUpShowsMergedSectionsOfMovablePartsThenUpdatesHideThem) {
  AimState t;
  t.control(true, "instant");
  EXPECT_EQ(t.section(2, 1), "shown");
  EXPECT_EQ(t.section(2, 3), "shown");
  EXPECT_EQ(t.section(1, 1), "none");  // not merged: left to the update
  EXPECT_EQ(t.aim().section_requests, 3);
  t.update(0);
  EXPECT_EQ(t.section(2, 1), "hidden at 100,200,5 turned 300,400 scaled 2,2");
  t.update(0);  // hidden until the activation or the preset
  EXPECT_EQ(t.section(3, 2), "hidden at 100,200,5 turned 300,400 scaled 12,1.6");
  t.run("base.game:event_notify('技能指示器-激活')");
  t.update(0);
  EXPECT_EQ(t.section(3, 2), "shown at 100,200,5 turned 300,400 scaled 12,1.6");
  // A new control event with the flag makes them hidden again; the mouse
  // moved meanwhile.
  t.stand_ins.screen.mouse_at = {960, 540};  // world (0, 0)
  t.control(true, "instant");
  t.update(0);
  EXPECT_EQ(t.section(3, 1), "hidden at 0,0,5 scaled 12,1.6");
  EXPECT_EQ(t.section(3, 2), "hidden at 100,200,5 turned -100,-200 scaled 12,1.6");
}

TEST(SpellAssistControl, WhatSetsAndClearsTheIndicatorTheFlagAndThePreset) {
  AimState t;
  const auto laid_out = [&](double time = 0) {
    t.aim().clear_sections();
    t.update(time);
    return t.aim().section_requests > 0;
  };
  EXPECT_FALSE(laid_out());  // nothing set up at load

  // Switched off: the control event clears the indicator and sets nothing
  // up; later updates do nothing, also once switched on again.
  t.control(true, "instant");
  t.run("aim.set_enabled(false)");
  EXPECT_FALSE(laid_out());
  t.control(true, "instant");
  t.aim().clear_sections();
  t.run("aim.set_enabled(true)");
  EXPECT_FALSE(laid_out());
  t.control(true, "instant");
  EXPECT_TRUE(laid_out());

  // Records that are missing leave the indicator unset.
  for (const char* skill : {"no_client", "no_assist", "unknown"}) {
    t.control(true, skill);
    EXPECT_FALSE(laid_out()) << skill;
  }

  // The preset outlives a control event with the flag, not one without.
  t.run("base.game:event_notify('技能指示器-初始化显示', 1, 0, 300)");
  t.control(true, "instant");
  EXPECT_TRUE(laid_out());
  EXPECT_EQ(t.section(3, 1), "hidden at 400,200,5 scaled 12,1.6");
  EXPECT_EQ(t.eval("select(4, aim.get_controller_pos())"), "false");
  t.control(false, "instant");  // clears the preset and the indicator
  EXPECT_FALSE(laid_out());
  t.control(true, "instant");
  laid_out();
  EXPECT_EQ(t.section(3, 1), "hidden at 400,600,5 scaled 12,1.6");

  // The flag is set by the activation and the preset with or without an
  // indicator, and only a control event with the flag clears it.
  t.control(false, "instant");
  t.run("base.game:event_notify('技能指示器-激活')");
  EXPECT_EQ(t.eval("select(4, aim.get_controller_pos())"), "true");
  t.control(false, "instant");
  EXPECT_EQ(t.eval("select(4, aim.get_controller_pos())"), "true");
  t.control(true, "instant");
  EXPECT_EQ(t.eval("select(4, aim.get_controller_pos())"), "false");
  t.run("base.game:event_notify('技能指示器-初始化显示', 0, 1, 10)");
  EXPECT_EQ(t.eval("select(4, aim.get_controller_pos())"), "true");
}

TEST(SpellAssistControl, RecordAndHostOperations) {
  AimState t;
  EXPECT_EQ(t.eval("aim.OPT_MOUSE .. aim.OPT_JOYSTICK .. "
                   "tostring(aim.get_spell_assist_position == aim.get_controller_pos)"),
            "12true");
  // Windows: the mouse. The aim point is the world under the mouse, with
  // the caster's z.
  EXPECT_EQ(t.eval("table.concat({aim.get_controller_pos()}, ' ', 1, 3)"), "400.0 600.0 5.0");
  // The joystick reach before any set-up: the range and the size are 0.
  t.run("aim.change_operation_type(aim.OPT_JOYSTICK)");
  EXPECT_EQ(t.eval("table.concat({aim.get_controller_pos()}, ' ', 1, 3)"), "100.0 200.0 5.0");
  t.control(true, "instant");
  t.aim().spell_deflection = 0.5;
  EXPECT_EQ(t.eval("table.concat({aim.get_spell_assist_position()}, ' ', 1, 3)"),
            "340.0 520.0 5.0");
  t.aim().move_stick = {-1, 0};
  t.aim().move_deflection = 0.25;
  EXPECT_EQ(t.eval("table.concat({aim.get_spell_joystick_direction()}, ' ') .. ' ' .. "
                   "aim.get_spell_joystick_distance_percent() .. ' ' .. "
                   "table.concat({aim.get_move_joystick_direction()}, ' ') .. ' ' .. "
                   "aim.get_move_joystick_distance_percent()"),
            "0.6 0.8 0.5 -1.0 0.0 0.25");

  t.aim().focused = 42;
  EXPECT_EQ(t.eval("aim.get_focused_unit_id()"), "42");
  t.run("aim.set_unfocus_unit()");
  EXPECT_EQ(t.eval("tostring(aim.get_focused_unit_id())"), "nil");
  EXPECT_EQ(t.aim().focus_drops, 1);
  t.run("aim.set_rotate(0, -1)");
  ASSERT_EQ(t.aim().indicator_turns.size(), 1u);
  EXPECT_EQ(t.aim().indicator_turns[0].y, -1);

  // Refused from a script: other operation types, directions that are not
  // finite numbers. The operation type stays.
  for (const char* bad : {"aim.change_operation_type(3)", "aim.change_operation_type(1.5)",
                          "aim.change_operation_type('mouse')", "aim.set_rotate(0/0, 1)",
                          "aim.set_rotate(1, math.huge)", "aim.set_rotate(1)"}) {
    EXPECT_EQ(t.eval("select(2, pcall(function() " + std::string(bad) + " end)) ~= nil"), "true")
        << bad;
  }
  EXPECT_EQ(t.aim().indicator_turns.size(), 1u);
  EXPECT_EQ(t.eval("table.concat({aim.get_controller_pos()}, ' ', 1, 3)"), "340.0 520.0 5.0");

  // A second load gives the record again, without a second set of handlers.
  t.run("again = require 'Res/script/common/base/spell_assist_control'");
  t.aim().clear_sections();
  t.update(0);
  EXPECT_EQ(t.aim().section_requests, 22);  // one set of handlers: 22 requests, not 44
}

TEST(SpellAssistControl, PhonesAndTabletsAimWithTheJoystick) {
  TestState t(testing_support::Setup{
      .info = {.map_name = "aim_map", .main_map_name = "common", .platform = "Android"}});
  t.start_up();
  t.stand_ins.aim.unit_position = {1, 2, 3};
  // The caster itself (the reach is 0 before a set-up), not the mouse's
  // world position.
  EXPECT_EQ(t.eval("table.concat({require('base.spell_assist_control').get_controller_pos()}, ' ', 1, 3)"),
            "1.0 2.0 3.0");
}

}  // namespace
