// The world stand-in's side of the host's unit and player callbacks: what a
// frame hands over, in which order, and as which values.
#include "world_state.hpp"

namespace {

using testing_support::WorldState;

// Replaces the callbacks with recorders that write each call into `calls`,
// tables with their keys sorted.
constexpr const char* kRecorders = R"(
  calls = {}
  local function text(v)
    if type(v) ~= 'table' then return math.type(v) == 'float' and ('%.1f'):format(v) or tostring(v) end
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    local parts = {}
    for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. text(v[k]) end
    return '{' .. table.concat(parts, ',') .. '}'
  end
  for _, name in ipairs({'on_player_attributes_changed', 'on_unit_created',
                         'on_unit_attributes_changed', 'on_unit_destory'}) do
    game_events[name] = function(...)
      local parts = {}
      for i = 1, select('#', ...) do parts[i] = text((select(i, ...))) end
      calls[#calls + 1] = name .. '(' .. table.concat(parts, ', ') .. ')'
    end
  end
  function taken()
    local all = table.concat(calls, ' | ')
    calls = {}
    return all
  end
)";

TEST(WorldStandIn, OneFrameHandsOverPlayersUnitsAttributesThenLeavingInTheHostsOrder) {
  WorldState t;
  t.run(kRecorders);
  auto& world = t.world();
  world.unit_leaves(9);
  world.change_unit(5, 2, 10);
  world.change_unit(5, 2, 12);  // the later value of the frame wins
  world.change_unit(6, 1, 0.5);
  host::RecordingWorld::Entering info;
  info.unit_type_id = 77;
  info.slot = 1;
  info.attributes = {{2, 3}};
  host::RecordingWorld::UnitActor actor;
  actor.name = "fire";
  actor.socket = "hand";
  actor.position = {1, 2, 3};
  actor.exclude_slots = std::vector<std::int64_t>{0, 2};
  actor.volume = 0.5;
  info.actors = {{-4, actor}};
  world.unit_enters(5, info);
  world.change_player(0, 7, 5);  // the hero id comes before its unit

  EXPECT_EQ(t.eval("taken()"), "");  // nothing before a delivery
  for (const auto& outcome : world.deliver(*t.state)) EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(t.eval("taken()"),
            "on_player_attributes_changed({0={7=5}}) | "
            "on_unit_created(5, {2=3,actors={-4={cast_shadow=false,exclude_slots={1=0,2=2},"
            "name=fire,position={x=1,y=2,z=3},rotation={x=0,y=0,z=0},scale=1,socket=hand,"
            "volume=0.5}},unit_slot=1,unit_type_id=77}) | "
            "on_unit_attributes_changed({5={2=12},6={1=0.5}}) | "
            "on_unit_destory(9)");
  world.deliver(*t.state);
  EXPECT_EQ(t.eval("taken()"), "");  // each change is handed over once
}

TEST(WorldStandIn, DeliversOnThePumpOncePerFrame) {
  WorldState t;
  t.run(kRecorders);
  auto delivery = t.world().deliver_on(t.stand_ins.pump, *t.state);
  t.world().change_player(1, 3, 2);
  t.world().change_player(2, 3, 4);
  t.run("game_events.on_player_attributes_changed = function() error('refused') end");
  t.driver->frame(16);
  ASSERT_EQ(t.world().delivery_errors.size(), 1u);
  EXPECT_NE(t.world().delivery_errors[0].find("refused"), std::string::npos);
  t.run(kRecorders);
  t.world().change_unit(4, 1, 1);
  t.driver->frame(16);
  EXPECT_EQ(t.eval("taken()"), "on_unit_attributes_changed({4={1=1}})");
  delivery.reset();
  t.world().change_unit(4, 1, 2);
  t.driver->frame(16);
  EXPECT_EQ(t.eval("taken()"), "");
}

}  // namespace
