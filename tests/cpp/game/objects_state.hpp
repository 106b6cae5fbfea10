// A game state with unit, player and actor data, the world stand-in
// delivering on each frame, and a recorder of the unit and player events
// raised on units, players and the game facade.
#pragma once

#include <functional>
#include <string>

#include "test_state.hpp"

namespace testing_support {

// The map config's player settings: slots 0 and 1 users of team 1, slot 2
// a computer of team 2.
inline constexpr const char* kThreeSlots =
    "[player_setting]\n0 = {'user', 1}\n1 = {'user', 1}\n2 = {'computer', 2}\n";

// Every unit and player event, as "where:name(values)", where "where" is
// "game" for the facade, "unit" or "player" for objects watched with
// `watch_on`.
inline constexpr const char* kEventRecorder = R"(
  seen = {}
  local names = {'单位-进入视野', '单位-属性变化', '单位-离开视野', '单位-悬停开始', '单位-悬停结束',
                 '玩家-改变英雄', '玩家-改变队伍', '玩家-英雄复活', '玩家-英雄死亡', '玩家-属性变化',
                 '玩家-重连', '玩家-断线',
                 '技能-获得', '技能-失去', '技能-等级变化', '技能-层数变化', '技能-槽位变化',
                 '技能-可用状态变化', '技能-学习状态变化', '技能-属性变化', '技能-冷却激活',
                 '技能-冷却完成', '技能-充能激活', '技能-充能完成', '单位-施法开始', '单位-施法引导',
                 '单位-施法出手', '单位-施法停止', '状态-获得', '状态-改变层数', '状态-更新层数',
                 '状态-失去'}
  local function record(where, name)
    return function(_, ...)
      local parts = {}
      for i = 1, select('#', ...) do
        local v = select(i, ...)
        parts[i] = type(v) == 'table' and v.type == 'unit' and ('unit#' .. v._id)
                   or type(v) == 'table' and v.type == 'player' and ('player#' .. v._id)
                   or type(v) == 'table' and v.type == 'team' and ('team#' .. v.id)
                   or type(v) == 'table' and v.type == 'skill' and ('skill#' .. v._id)
                   or type(v) == 'table' and v.type == 'buff' and ('buff#' .. v._name .. v._index)
                   or tostring(v)
      end
      seen[#seen + 1] = where .. ':' .. name .. '(' .. table.concat(parts, ',') .. ')'
    end
  end
  for _, name in ipairs(names) do base.game:event(name, record('game', name)) end
  function watch_on(object, where)
    for _, name in ipairs(names) do object:event(name, record(where, name)) end
  end
  function taken()
    local all = table.concat(seen, ' ')
    seen = {}
    return all
  end
)";

struct ObjectsState : TestState {
  // `host` changes what the host answers before the players are built.
  explicit ObjectsState(const char* config = kThreeSlots,
                        const std::function<void(host::RecordingWorld&)>& host = {})
      : TestState(Setup{.info = {.map_name = "objects_map", .main_map_name = "common"}}) {
    auto& tables = stand_ins.game_tables;
    tables.set("../config", config);
    tables.set("UnitData",
               "[footman]\nUnitTypeID = 101\nUnitClass = 'melee'\nUnitTag = 'ground'\n"
               "[hero]\nUnitTypeID = 102\n");
    tables.set("Constant",
               "[单位属性]\n生命 = 1\n等级 = 2\n技能点 = 3\n"
               "[玩家属性]\n英雄ID = 1\n英雄类型 = 2\n队伍 = 3\n复活时间 = 4\n复活时间上限 = 5\n"
               "金钱 = 6\n");
    tables.set("SpellData", "[fire]\nmax_level = 3\ncool = {10, 20, 30}\nrange = 500\n[ice]\n");
    tables.set("ClientBuff", "[stun]\n[slow]\n");
    tables.set("ActorData", "[fire]\nNodeType = 'particle'\n[aura]\nNodeType = 'model'\n");
    for (std::int64_t slot : {0, 1, 2, 3}) {
      host::PlayerInfo info;
      info.user_id = 100 + slot;
      info.user_name = "name" + std::to_string(slot);
      info.type = slot == 2 ? 4 : 1;
      info.online = true;
      world().players[slot] = info;
    }
    if (host) host(world());
    start_up();
    run(kEventRecorder);
    logs.clear();
  }

  host::RecordingWorld& world() { return stand_ins.world; }

  // The host requests since the last call, joined by " | ".
  std::string requests() {
    std::string text;
    for (const auto& line : world().requests) text += (text.empty() ? "" : " | ") + line;
    world().requests.clear();
    return text;
  }

  // Runs one frame of 16 ms: the stand-in delivers what was queued.
  void frame() {
    for (const auto& error : driver->frame(16)) ADD_FAILURE() << error;
    for (const auto& error : world().delivery_errors) ADD_FAILURE() << error;
    world().delivery_errors.clear();
  }

  // Unit `id` of type 101 (footman) owned by `slot` enters view with the
  // attributes given (host number, value).
  void enters(std::int64_t id, std::int64_t slot,
              std::vector<std::pair<std::int64_t, double>> attributes = {}) {
    host::RecordingWorld::Entering info;
    info.unit_type_id = 101;
    info.slot = slot;
    info.attributes = std::move(attributes);
    world().unit_enters(id, info);
  }

  host::Pump::Registration delivery = stand_ins.world.deliver_on(stand_ins.pump, *state);
};

}  // namespace testing_support
